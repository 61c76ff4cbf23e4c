#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zivovaduv {

// The send-progress dialog as mail delivery drives it. Every call but Show does nothing
// while the dialog is closed.
class TSendProgressWindow {
  public:
    virtual ~TSendProgressWindow() = default;
    // Opens the dialog; Flag 1 when sending runs in the foreground, else 0.
    virtual void Show(std::uint8_t flag) = 0;
    virtual bool IsOpen() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetPosition(int percent) = 0;
    // Asks the dialog to close.
    virtual void Close() = 0;
    // Destroys the dialog when it runs modeless on the calling thread.
    virtual void DestroyModeless() = 0;
};

// The status line ("Message 1/2: Connecting with server...") and the bar of the dialog
// while one mail goes to its recipients in turn.
class TSendStatus {
  public:
    TSendStatus(TSendProgressWindow& window, std::string messageWord)
        : window_(window), messageWord_(std::move(messageWord)) {}

    void SetMessage(std::size_t number, std::size_t count) {
        number_ = number;
        count_ = count;
    }
    void SetSendStatus(std::string_view text);
    void SetSendProgress(int percent);
    // A socket's position in what it sends, as a percentage on the bar.
    void SetTransferProgress(std::size_t position, std::size_t total);
    void CloseSendDialog();

    TSendProgressWindow& Window() { return window_; }

  private:
    TSendProgressWindow& window_;
    std::string messageWord_;
    std::size_t number_ = 0;
    std::size_t count_ = 0;
};

}  // namespace zivovaduv
