#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exception/report/viewer_channel/viewer_messages.h"

// What the exception processing calls to show the report dialogs. The dialogs themselves run
// in the viewer; this side only keeps the outcome and raises the events between showings.
namespace zivovaduv {

class TDialogShower {
  public:
    virtual ~TDialogShower() = default;
    // Empty when no dialog could be shown at all (the viewer is gone).
    virtual std::optional<TViewerOutcome> Show(const TViewerShowRequest& request,
                                               const std::function<bool()>& onCustomButton) = 0;
};

// The dialog outcome of one exception, read by the processing and the sending.
struct TDialogOutcomeState {
    std::uint8_t WorkingType = 0;
    bool SendChosen = false;
    bool AttachScreenshot = false;
    bool CopyToClipboard = false;
    bool TerminateRequested = false;
    bool DetailsExpanded = false;
    bool Painted = false;
    std::string Email;
    std::string ReproduceText;
};

struct TExceptionDialogEvents {
    // The custom button was pressed; true when a handler closes the dialog.
    std::function<bool()> OnCustomButton;
    // atTerminating; false when a handler cleared the request to terminate.
    std::function<bool()> OnTerminating;
};

// Shows the dialog of State.WorkingType (0 none, 1 message box, 2 error-report dialog,
// 3 detailed dialog) once, as the processing calls it in its loop: a dialog that never
// painted is replaced by the message box, a cleared request to terminate shows the same
// dialog again, and the user's e-mail and description go into every text of ReportTexts.
// Request.Head.Beep plays the error sound once, with any dialog but the message box.
// Records eeShowError when nothing could be shown.
void ShowExceptionDialog(TDialogShower& viewer, TViewerShowRequest request,
                         const TExceptionDialogEvents& events, TDialogOutcomeState& state,
                         const std::vector<std::string*>& reportTexts);

// The "how to reproduce" request follows the exception dialog when the log options ask for
// it, windows may be shown, the report was not logged already, and it is sent or saved.
bool RequestDialogWanted(std::uint8_t logOptions, bool windowsAllowed, bool alreadyLogged,
                         bool sendChosen, bool saveLogFile);

// The "how to reproduce" request; its text becomes the "Request" section.
void ShowRequestDialog(TDialogShower& viewer, TViewerShowRequest request,
                       TDialogOutcomeState& state, const std::vector<std::string*>& reportTexts);

}  // namespace zivovaduv
