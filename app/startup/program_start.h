#pragma once

#include "app/velkoran_application.h"
#include "exception/qt/freeze_watch_qt.h"
#include "exception/qt/gui_adapter_qt.h"
#include "platform/prompts.h"
#include "ui/message_box_prompts.h"

namespace velkoran {

// What a run of the program sets up before its own work, in this order: the exception
// reporting told that main has begun, the application object, the watchdog's way to the main
// window, the focus adapter of the report dialogs and the prompts shown as message boxes. Made
// first thing in main, and by every test program that must start as the program does; it lives
// until main returns, and its parts go in the reverse order.
class ProgramStart {
  public:
    ProgramStart(int& argc, char** argv);
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    VelkoranApplication& Application() { return application_; }

  private:
    // Made before the application object, so that the reporting is told first.
    struct ReportingStarted {
        ReportingStarted();
    };

    ReportingStarted reportingStarted_;
    VelkoranApplication application_;
    zivovaduv::TQtFreezeWatch freezeWatch_;
    zivovaduv::TQtGuiAdapter focusForReports_;
    MessageBoxPrompts messageBoxes_;
    ScopedPrompts prompts_;
};

}  // namespace velkoran
