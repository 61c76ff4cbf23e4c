#pragma once

#include <string>

#include "exception/processing/report_side.h"
#include "exception/report/viewer_channel/exception_dialog.h"
#include "exception/report/viewer_channel/viewer_channel.h"

// The report dialogs of a program with a display, shown by the report viewer.
namespace zivovaduv {

class TViewerReportUi final : public TReportUi {
  public:
    // Starts the viewer; false when it cannot be started.
    bool Start(const std::string& viewerPath);
    void Stop();

    // The channel the send's dialogs and the library's message boxes share with the report
    // dialogs.
    TViewerChannel& Channel() { return channel_; }

    void ShowExceptionDialog(TDialogRequest& request) override;
    void ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record,
                                    std::string& reproduceText) override;
    void CopyTextToClipboard(const std::string& text) override;
    // The program's window comes up on the display where the viewer shows the report.
    void BringApplicationToFront() override;
    // A viewer that was given up on (ended, or silent too long) is replaced, so that the next
    // report has its dialogs again.
    void ReadyForNextReport() override;
    // While the viewer shows a dialog or message box, the waiting main thread keeps its
    // windows painted and answering.
    bool DialogOnScreen() const override;

  private:
    TViewerChannel channel_;
    TDialogOutcomeState state_;
};

// What the viewer shows for a dialog: the options' words, the message, the report and the
// call-stack, modules and processes lists in the columns of the viewer's pages.
TViewerShowRequest BuildViewerShowRequest(const TDialogRequest& request);

// Where the viewer is: ZIVOVADUV_VIEWER when set; else, with a display, "zivovaduv-viewer"
// next to the program or in the viewer folder of the build folder VELKORAN_BINARY_DIR names;
// empty when there is none.
std::string FindReportViewer();

}  // namespace zivovaduv
