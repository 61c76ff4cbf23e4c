/*
 * Owns the viewer process and its socket from the program's side. Launch spawns the viewer with
 * one end of a seqpacket socket pair on descriptor 3. Show sends a request and waits for the
 * outcome, answering custom-button questions on the way; CopyTextToClipboard and SendProgress send
 * one-way packets. sending_ serialises every write and every change of socket or process, while
 * showing_ lets one Show run at a time. A failed send or a silent wait abandons the viewer,
 * killing it at once.
 */
#include "exception/report/viewer_channel/viewer_channel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "exception/capture/signals/fault_signals.h"

extern char** environ;

namespace zivovaduv {

namespace {

// The descriptor number the viewer is told about through "--channel".
constexpr int kViewerDescriptor = 3;

}  // namespace

TViewerChannel::~TViewerChannel() {
    Stop();
}

bool TViewerChannel::Start(const std::string& viewerPath,
                           const std::vector<std::string>& extraArguments) {
    // Starting a channel that is already running keeps the earlier path and arguments.
    std::lock_guard lock(sending_);
    if (Running()) {
        return true;
    }
    viewerPath_ = viewerPath;
    extraArguments_ = extraArguments;
    return Launch();
}

bool TViewerChannel::Restart() {
    std::lock_guard lock(sending_);
    // Restart relaunches with the last path. An empty path, never set or cleared by
    // AbandonInChild, launches nothing.
    if (Running() || viewerPath_.empty()) {
        return Running();
    }
    return Launch();
}

bool TViewerChannel::Launch() {
    int pair[2];
    // SOCK_SEQPACKET keeps packet boundaries. Close-on-exec keeps both ends out of every spawned
    // program; the viewer gets its end only through the dup2 action onto descriptor 3.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        return false;
    }
    // dup2 onto the same number would keep close-on-exec, so the child's end never sits on 3.
    int childEnd = pair[1];
    if (childEnd == kViewerDescriptor) {
        childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kViewerDescriptor + 1);
        ::close(pair[1]);
    }
    std::vector<std::string> arguments{viewerPath_, "--channel", std::to_string(kViewerDescriptor)};
    arguments.insert(arguments.end(), extraArguments_.begin(), extraArguments_.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The viewer's stdin and stdout go to /dev/null; stderr is inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, childEnd, kViewerDescriptor);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The viewer starts in a new session with every signal at its default action and none blocked.
    // This way the program's own handlers and signal mask do not carry over.
    sigset_t defaults;
    sigfillset(&defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, viewerPath_.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(childEnd);
    if (failed != 0) {
        ::close(pair[0]);
        return false;
    }
    socket_ = pair[0];
    pid_ = pid;
    // A freshly launched viewer has not been heard from yet.
    heard_ = false;
    return true;
}

std::optional<TViewerOutcome> TViewerChannel::Show(const TViewerShowRequest& request,
                                                   const std::function<bool()>& onCustomButton) {
    // showing_ is held for the whole wait, but sending_ only around each write. This lets progress
    // and clipboard packets from other threads go out while a dialog is open. shows_ counts Shows
    // under way and is decremented by TShown on every return.
    std::lock_guard showing(showing_);
    ++shows_;
    struct TShown {
        std::atomic<int>& Shows;
        ~TShown() { --Shows; }
    } shown{shows_};
    {
        std::lock_guard lock(sending_);
        if (!Running()) {
            return std::nullopt;
        }
        if (!SendShowRequest(socket_, request, WaitLimitMs())) {
            Abandon();
            return std::nullopt;
        }
    }
    TViewerMessageReader reader;
    TViewerPacket packet;
    for (;;) {
        // While the user reads, the viewer keeps saying it is alive; a silent one is gone.
        const TViewerReceive received = ReceiveViewerPacket(socket_, packet, WaitLimitMs());
        // Timeout means not even an Alive packet came within the wait limit, so the viewer is
        // taken as gone.
        if (received == TViewerReceive::Closed || received == TViewerReceive::Timeout) {
            std::lock_guard lock(sending_);
            Abandon();
            return std::nullopt;
        }
        heard_ = true;
        if (received != TViewerReceive::Ok) {
            continue;
        }
        // A person reading is no stall of the report.
        NoteReportProgress();
        if (packet.Head.Kind == static_cast<std::uint16_t>(TViewerPacketKind::Alive)) {
            continue;
        }
        if (packet.Head.Kind == static_cast<std::uint16_t>(TViewerPacketKind::CustomButton)) {
            // The handler runs without sending_ held; only the reply is sent under the lock.
            const bool close = onCustomButton && onCustomButton();
            std::lock_guard lock(sending_);
            SendViewerPacket(socket_, TViewerPacketKind::CustomButtonReply, close ? 1 : 0);
            continue;
        }
        // Packets are assembled until an outcome is complete; other completed messages are
        // ignored.
        if (reader.Feed(packet) && reader.Outcome) {
            return reader.Outcome;
        }
    }
}

bool TViewerChannel::CopyTextToClipboard(std::string_view text) {
    std::lock_guard lock(sending_);
    if (!Running()) {
        return false;
    }
    if (!SendClipboardText(socket_, text, WaitLimitMs())) {
        Abandon();
        return false;
    }
    return true;
}

bool TViewerChannel::SendProgress(TViewerPacketKind kind, std::uint32_t field,
                                  std::string_view text) {
    std::lock_guard lock(sending_);
    // A send that fails on a running channel abandons the viewer.
    const bool sent =
        Running() && SendViewerPacket(socket_, kind, field, text, 0, 0, WaitLimitMs());
    if (Running() && !sent) {
        Abandon();
    }
    // progressOpen_ records whether the show reached the viewer. A close clears it even if the
    // close was never sent.
    if (kind == TViewerPacketKind::ProgressShow) {
        progressOpen_ = sent;
    } else if (kind == TViewerPacketKind::ProgressClose) {
        progressOpen_ = false;
    }
    return sent;
}

void TViewerChannel::Stop() {
    // The socket closes first, so the viewer sees its channel end before the wait begins.
    CloseSocket();
    // The viewer ends on its own when its end of the pair closes; one that does not is ended
    // after a bounded wait rather than waited on for ever.
    EndViewer(2000);
}

void TViewerChannel::Abandon() {
    CloseSocket();
    EndViewer(0);
}

// Forgets the process without signalling or waiting on it. The path is cleared so Restart will not
// launch another viewer.
void TViewerChannel::AbandonInChild() {
    CloseSocket();
    pid_ = -1;
    viewerPath_.clear();
}

void TViewerChannel::CloseSocket() {
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

// Polls every 10 ms for up to graceMs, then kills and reaps. For example, 2000 allows 200 polls,
// while 0 kills at once.
void TViewerChannel::EndViewer(int graceMs) {
    if (pid_ <= 0) {
        return;
    }
    for (int waited = 0; waited < graceMs; waited += 10) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// open_ follows whether the show packet was sent. While it is false, status, position and close
// calls send nothing.
void TViewerSendProgressWindow::Show(std::uint8_t flag) {
    open_ = channel_.SendProgress(TViewerPacketKind::ProgressShow, flag, caption_);
}

void TViewerSendProgressWindow::SetStatusText(const std::string& text) {
    if (open_) {
        channel_.SendProgress(TViewerPacketKind::ProgressStatus, 0, text);
    }
}

void TViewerSendProgressWindow::SetPosition(int percent) {
    if (open_) {
        channel_.SendProgress(TViewerPacketKind::ProgressPosition,
                              static_cast<std::uint32_t>(percent));
    }
}

// open_ is cleared even if the close packet fails.
void TViewerSendProgressWindow::Close() {
    if (open_) {
        channel_.SendProgress(TViewerPacketKind::ProgressClose, 0);
        open_ = false;
    }
}

}  // namespace zivovaduv
