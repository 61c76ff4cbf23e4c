#include <QApplication>

#include <cstdlib>
#include <cstring>

#include "exception/report/viewer/viewer_session.h"

// zivovaduv-viewer --channel FD: shows the report dialogs a program asks for over FD.
int main(int argc, char* argv[]) {
    int socket = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--channel") == 0) {
            socket = std::atoi(argv[i + 1]);
        }
    }
    if (socket < 0) {
        return 2;
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    zivovaduv::TViewerSession session(socket);
    return application.exec();
}
