#include "exception/report/viewer/viewer_session.h"

// zivovaduv-viewer-dialogs --channel FD: shows the report dialogs a program asks for over FD;
// the waiting viewer becomes it when the first report arrives.
int main(int argc, char* argv[]) {
    return zivovaduv::RunViewerProgram(argc, argv);
}
