#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Services the shared utilities need from parts of the library built on top of them (the
// processing, the report's system data, the dialogs and the mail sender). Each starts with
// a default fit for a process where those parts are not running; the parts replace the
// entries they provide when they start.
namespace zivovaduv {

enum class TMessageBoxKind {
    AskYesNoError,  // yes/no buttons, error icon; true means yes
    Information,    // OK button, information icon
    Error,          // OK button, error icon
};

struct TZivovaDuvHostSeams {
    // Debugger output. Default: standard error, only while a debugger is attached.
    std::function<void(const std::string& text)> OutputDebugText;
    // A message box. Default: nothing is shown and the answer is no.
    std::function<bool(const std::string& caption, const std::string& text, TMessageBoxKind kind)>
        MessageBox;
    // Mails File to Address with Subject through the user's mail client; true when sent.
    // Default: nothing is sent.
    std::function<bool(const std::string& address, const std::string& subject,
                       const std::string& file)>
        SendMailWithAttachment;
    // Now as a mail-style date ("Sat, 12 Dec 2026 13:18:49 +0000").
    std::function<std::string()> MailDate;
    // Name of the operating system. Default: the kernel's name and release.
    std::function<std::string()> OSName;
    // Class name of the processing's last exception object. Default: empty.
    std::function<std::string()> LastExceptionClassName;
    // Address at which the exception being handled was raised, 0 when unknown. Default: 0.
    std::function<std::uintptr_t()> CurrentExceptionAddress;
    // The current call stack, formatted for the internal-error log. Default: empty.
    std::function<std::string()> CallStackText;
    // True while the send-progress window is open. Default: false.
    std::function<bool()> SendProgressWindowOpen;
};

// The live set, filled with the defaults. Replace entries at start-up, before exceptions
// are processed; never leave one empty.
TZivovaDuvHostSeams& HostSeams();
// Puts every entry back to its default.
void ResetHostSeams();

}  // namespace zivovaduv
