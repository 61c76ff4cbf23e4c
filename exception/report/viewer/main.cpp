#include "exception/report/viewer/viewer_session.h"

// zivovaduv-viewer --channel FD: shows the report dialogs a program asks for over FD.
int main(int argc, char* argv[]) {
    return zivovaduv::RunViewerProgram(argc, argv);
}
