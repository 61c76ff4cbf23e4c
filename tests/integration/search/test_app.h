#pragma once

#include <QApplication>

namespace velkoran::testing {

// The application the widget tests need, made once and never destroyed: at exit it would
// outlive Qt SQL's connection registry, which its clean-up still reaches.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_search";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace velkoran::testing
