#include "app/velkoran_application.h"
#include "platform/named_mutex.h"
#include "platform/prompts.h"
#include "ui/message_box_prompts.h"

#include <QMainWindow>

int main(int argc, char** argv) {
    using namespace velkoran;
    // Marks that a copy runs; a second copy starts all the same.
    CreateNamedMutex(QStringLiteral("InstanciaIniciada"));
    VelkoranApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("VELKORAN - PedidosK"));
    MessageBoxPrompts messageBoxes;
    setPrompts(&messageBoxes);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("VELKORAN - PedidosK"));
    window.show();
    const int status = application.exec();
    setPrompts(nullptr);
    return status;
}
