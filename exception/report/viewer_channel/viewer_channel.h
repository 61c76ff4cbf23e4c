#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "exception/report/mail/send_progress.h"
#include "exception/report/viewer_channel/exception_dialog.h"

namespace zivovaduv {

// The program's end of the report viewer. Opened at start, so that showing a report later
// needs no window system, no new process and no Qt in this process: only writes to a socket.
class TViewerChannel : public TDialogShower {
  public:
    TViewerChannel() = default;
    TViewerChannel(const TViewerChannel&) = delete;
    TViewerChannel& operator=(const TViewerChannel&) = delete;
    ~TViewerChannel() override;

    // Opens the socket pair and starts the viewer in its own session with only its end of the
    // pair inherited (as descriptor 3). False when either fails.
    bool Start(const std::string& viewerPath, const std::vector<std::string>& extraArguments = {});
    // Starts a new viewer as Start did when the last one was given up on; true when one runs.
    // Not for the fault's road: it makes a process.
    bool Restart();
    bool Running() const { return socket_ >= 0; }
    pid_t ViewerPid() const { return pid_; }

    // Shows one dialog and waits for the user's answer; OnCustomButton runs for each press of
    // the custom button and says whether the dialog closes. Empty when the viewer is gone.
    std::optional<TViewerOutcome> Show(const TViewerShowRequest& request,
                                       const std::function<bool()>& onCustomButton) override;
    // True while a dialog or message box is shown and its answer awaited, and while the
    // send-progress dialog is open.
    bool Showing() const { return shows_.load() > 0 || progressOpen_.load(); }

    // The viewer lives as long as the program, so it can own the clipboard's text after the
    // dialogs are gone; false when the viewer is gone.
    bool CopyTextToClipboard(std::string_view text);

    bool SendProgress(TViewerPacketKind kind, std::uint32_t field, std::string_view text = {});

    // Closes the program's end; the viewer ends when it sees that, and is reaped here.
    void Stop();
    // In a child the process forked: the viewer is the parent's. The child lets go of its
    // copy of the channel, so that the viewer still ends with the parent, and shows nothing.
    void AbandonInChild();

  private:
    // Start's work, with Sending held.
    bool Launch();
    // The viewer stopped answering or reading: it is ended, and the channel counts as closed.
    // Called with Sending held.
    void Abandon();
    void CloseSocket();
    // Reaps the viewer, killing it when it has not ended within Grace.
    void EndViewer(int graceMs);
    // How long a wait on the viewer may last: its start allowance until it has been heard.
    int WaitLimitMs() const { return heard_ ? kViewerSilenceLimitMs : kViewerStartLimitMs; }

    std::mutex sending_;
    // One show at a time: a second would read the first one's answer.
    std::mutex showing_;
    std::atomic<int> shows_{0};
    std::atomic<bool> progressOpen_{false};
    // The viewer has sent a packet, so its dialogs program runs.
    std::atomic<bool> heard_{false};
    int socket_ = -1;
    pid_t pid_ = -1;
    std::string viewerPath_;
    std::vector<std::string> extraArguments_;
};

// The send-progress dialog of the viewer as mail delivery drives it.
class TViewerSendProgressWindow : public TSendProgressWindow {
  public:
    // Caption: the dialog's caption (customised text 110, "Send.").
    TViewerSendProgressWindow(TViewerChannel& channel, std::string caption)
        : channel_(channel), caption_(std::move(caption)) {}

    void Show(std::uint8_t flag) override;
    bool IsOpen() const override { return open_; }
    void SetStatusText(const std::string& text) override;
    void SetPosition(int percent) override;
    void Close() override;
    void DestroyModeless() override { Close(); }

  private:
    TViewerChannel& channel_;
    std::string caption_;
    // Read from any thread through the library's send-progress service.
    std::atomic<bool> open_{false};
};

}  // namespace zivovaduv
