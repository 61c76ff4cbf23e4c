#pragma once

#include <QGuiApplication>

#include <cstdlib>

// Text documents lay out their text with fonts, which need a GUI application; no display is
// needed for that.
inline void EnsureGuiApplication() {
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}
