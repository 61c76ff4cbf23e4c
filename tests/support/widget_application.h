#pragma once

#include <QApplication>

namespace velkoran::testing {

// The one application of a widget test binary, made on first use and kept to the end.
inline QApplication& WidgetApplication() {
    static int argc = 1;
    static char name[] = "widget_test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

}  // namespace velkoran::testing
