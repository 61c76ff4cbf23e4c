#pragma once

#include <QApplication>

namespace velkoran::testing {

// The one application of a widget test binary, made on first use and never destroyed: at exit
// it would outlive Qt SQL's connection registry and the platform its synthetic mouse belongs
// to, whose clean-up still reaches it.
inline QApplication& WidgetApplication() {
    static int argc = 1;
    static char name[] = "widget_test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace velkoran::testing
