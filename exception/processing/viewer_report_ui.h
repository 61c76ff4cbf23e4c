#pragma once

#include <atomic>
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
    void ShowReproduceRequestDialog(TZivovaDuvExceptionRecord& record) override;
    void CopyTextToClipboard(const std::string& text) override;
    // True while the viewer shows a report dialog: the waiting main thread then goes on
    // painting and serving what is posted to it (a request to end the program among them).
    bool DialogOnScreen() const override { return showing_.load(); }

  private:
    TViewerShowRequest BuildRequest(const TDialogRequest& request) const;

    TViewerChannel channel_;
    TDialogOutcomeState state_;
    std::atomic<bool> showing_{false};
};

// Where the viewer is: ZIVOVADUV_VIEWER when set; else, with a display, "zivovaduv-viewer"
// next to the program or in the viewer folder of the build folder VELKORAN_BINARY_DIR names;
// empty when there is none.
std::string FindReportViewer();

}  // namespace zivovaduv
