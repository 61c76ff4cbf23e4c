#pragma once

#include <cstdint>
#include <string>

// What the shared utilities and the options need from the parts of the library built on top
// of them (the processing, the report's system data, the dialogs and the mail sender), as one
// record. Whoever fills a record names every entry: an entry left out does not compile. The
// processing installs its record once, when the library starts; before that, and after the
// library has ended, the record of a process without the processing serves.
namespace zivovaduv {

class TZivovaDuvModuleOptions;

enum class TMessageBoxKind {
    AskYesNoError,  // yes/no buttons, error icon; true means yes
    Information,    // OK button, information icon
    Error,          // OK button, error icon
};

struct TZivovaDuvServices {
    // Debugger output.
    void (&OutputDebugText)(const std::string& text);
    // A message box; true for yes or OK.
    bool (&MessageBox)(const std::string& caption, const std::string& text, TMessageBoxKind kind);
    // Mails File to Address with Subject through the user's mail client; true when sent.
    bool (&SendMailWithAttachment)(const std::string& address, const std::string& subject,
                                   const std::string& file);
    // Now as a mail-style date ("Sat, 12 Dec 2026 13:18:49 +0000").
    std::string (&MailDate)();
    // Name of the operating system.
    std::string (&OSName)();
    // Class name of the processing's last exception object.
    std::string (&LastExceptionClassName)();
    // Address at which the exception being handled was raised, 0 when unknown.
    std::uintptr_t (&CurrentExceptionAddress)();
    // The current call stack, formatted for the internal-error log.
    std::string (&CallStackText)();
    // True while the send-progress window is open.
    bool (&SendProgressWindowOpen)();
    // The options of the running module, or null while there are none.
    TZivovaDuvModuleOptions* (&CurrentOptions)();
    // Starts (true) or stops (false) the frozen-application watchdog.
    void (&SetWatchdogRunning)(bool run);
    // Switches the library on (true) or off (false) for the running module: off, nothing is
    // reported and the program behaves as without the library.
    void (&SetLibrarySwitch)(bool on);
};

// The record in use. Reading it takes no lock and allocates nothing.
const TZivovaDuvServices& Services() noexcept;
// Services serves from now on; it must live as long as the process.
void UseServices(const TZivovaDuvServices& services) noexcept;

// The services of a process in which the processing does not run: debugger output only while
// a debugger is attached, no message box (the answer is no), no mail, the kernel's name and
// release, no exception and no call stack, no send-progress window, no options, and switches
// that change nothing.
const TZivovaDuvServices& StandaloneServices() noexcept;

}  // namespace zivovaduv
