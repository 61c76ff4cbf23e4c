/*
 * Drives one send's progress dialog through the TSendDialogs interface, with the send's options
 * and the host deciding whether a dialog is wanted at all. Show decides that, opens the dialog and
 * polls until it reports itself up or the wait runs out. The status and bar setters forward to the
 * dialog only while it is open. UploadProgress turns upload steps into status texts and a
 * percentage through FStatus, which is built over this same object with the options' text
 * kTextMessage.
 */
#include "exception/report/send/send_progress_window.h"

#include <cmath>
#include <thread>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"

namespace zivovaduv {

namespace {

constexpr int kTextMessage = 111;
constexpr int kTextConnecting = 114;
constexpr int kTextConnected = 115;
constexpr int kTextSending = 116;
constexpr std::chrono::milliseconds kPollStep{50};

}  // namespace

TSendProgress::TSendProgress(TSendDialogs& dialogs, TSendHost& host,
                             const TZivovaDuvModuleOptions& options, bool modeless,
                             std::chrono::milliseconds wait)
    : FDialogs(dialogs),
      FHost(host),
      FOptions(options),
      FModeless(modeless),
      FWait(wait),
      FStatus(*this, options.Text(kTextMessage)) {}

void TSendProgress::Show(std::uint8_t flag) {
    // Clears FStatus's message numbers before any early return, so a later UploadProgress starts
    // from a fresh count even when no dialog opens.
    FStatus.SetMessage(0, 0);
    // No dialog when the show-progress attach bit is clear, when neither e-mail nor web sending is
    // set, or when the host forbids windows.
    if ((FOptions.AttachOptions() & kAttachShowSendProgress) == 0 ||
        (FOptions.EmailSendMode() == 0 && FOptions.WebSendMode() == 0) ||
        !FHost.WindowsMayBeShown()) {
        return;
    }
    FDialogs.OpenSendProgress(flag, FModeless);
    // A viewer that never answers must not hold the report back.
    const auto deadline = std::chrono::steady_clock::now() + FWait;
    // With kSendProgressWait of 10000 ms and steps of 50 ms this polls about 200 times; on timeout
    // the request is closed so a late dialog does not linger.
    while (!FDialogs.SendProgressUp()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            FDialogs.CloseSendProgress();
            return;
        }
        std::this_thread::sleep_for(kPollStep);
    }
}

bool TSendProgress::IsOpen() const {
    return FDialogs.SendProgressOpen();
}

void TSendProgress::SetStatusText(const std::string& text) {
    if (IsOpen()) {
        FDialogs.SetSendStatus(text);
    }
}

void TSendProgress::SetPosition(int percent) {
    if (IsOpen()) {
        FDialogs.SetSendPosition(percent);
    }
}

void TSendProgress::Close() {
    if (IsOpen()) {
        FDialogs.CloseSendProgress();
    }
}

void TSendProgress::DestroyModeless() {
    if (FModeless && IsOpen()) {
        FDialogs.DestroyModelessSendProgress();
    }
}

void TSendProgress::ShowStatus(const std::string& text) {
    SetStatusText(text);
}

void TSendProgress::SetBar(std::int32_t value) {
    SetPosition(value);
}

void TSendProgress::UploadProgress(std::uint8_t step, std::uint32_t total, std::uint32_t done) {
    switch (step) {
        case 0:
            // An upload is one message, whatever the number of files it carries.
            FStatus.SetMessage(1, 1);
            FStatus.SetSendStatus(FOptions.GetExpandedText(kTextConnecting));
            break;
        case 1:
            FStatus.SetSendStatus(FOptions.GetExpandedText(kTextConnected));
            break;
        default:
            FStatus.SetSendStatus(FOptions.GetExpandedText(kTextSending));
            // A zero total is skipped to avoid dividing by zero; done 3 of total 8 gives 37.5,
            // which lround makes 38.
            if (total > 0) {
                FStatus.SetSendProgress(
                    static_cast<int>(std::lround(100.0 * static_cast<double>(done) / total)));
            }
            break;
    }
}

}  // namespace zivovaduv
