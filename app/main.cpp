#include "app/startup/exception_reporting.h"
#include "app/startup/program_startup.h"
#include "app/velkoran_application.h"
#include "exception/qt/freeze_watch_qt.h"
#include "exception/qt/gui_adapter_qt.h"
#include "platform/prompts.h"
#include "ui/message_box_prompts.h"

int main(int argc, char** argv) {
    using namespace velkoran;
    StartExceptionReporting();
    VelkoranApplication application(argc, argv);
    zivovaduv::TQtFreezeWatch freezeWatch(&application);
    zivovaduv::TQtGuiAdapter focusForReports;
    MessageBoxPrompts messageBoxes;
    ScopedPrompts prompts(messageBoxes);
    return RunProgram(application);
}
