#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "recording_dispatcher.h"

// The minimal program again, with a window that is never freed.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    auto* label = new QLabel("Dispensação de Medicamentos");
    label->show();
    QTimer::singleShot(50, &app, &QApplication::quit);
    return app.exec();
}
