// A Qt program carrying the library whose main window stops answering for a while: the
// first argument is how many milliseconds the main thread stays busy.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "exception/processing/library_start.h"
#include "exception/qt/freeze_watch_qt.h"

int main(int argc, char** argv) {
    startupComplete();
    const int busyMs = argc > 1 ? std::atoi(argv[1]) : 0;
    QApplication application(argc, argv);
    zivovaduv::TQtFreezeWatch freezeWatch(&application);
    QLabel window("Pedidos");
    window.resize(200, 100);
    window.show();
    // The watchdog watches only a window it has seen answer: the first rounds of the event
    // loop (the first paint, slow on a loaded machine) get time for that before the freeze.
    constexpr int kLeadInMs = 2000;
    QTimer::singleShot(
        kLeadInMs, [busyMs] { std::this_thread::sleep_for(std::chrono::milliseconds(busyMs)); });
    QTimer::singleShot(kLeadInMs + busyMs + 500, &application, &QApplication::quit);
    return application.exec();
}
