#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "recording_dispatcher.h"

// A window shown and the program ended normally: everything it made is freed, whatever the
// toolkit keeps for itself.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Dispensação de Medicamentos");
    label.show();
    QTimer::singleShot(50, &app, &QApplication::quit);
    return app.exec();
}
