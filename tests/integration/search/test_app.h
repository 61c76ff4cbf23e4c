#pragma once

#include <QApplication>

namespace velkoran::testing {

// The application the widget tests need, made once.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "test_search";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace velkoran::testing
