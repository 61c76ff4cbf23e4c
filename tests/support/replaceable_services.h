/*
 * Installs kForwarding, a fixed record of plain function pointers; each entry looks up the one
 * live object through Current() and calls that object's std::function of the same name. Tests
 * replace those public members freely without touching the record. Construction saves the record
 * in use and installs kForwarding, and destruction puts the saved one back, so the object must
 * outlive every call the library makes through the services.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "exception/base/utils/services.h"

// The library's services for a test: while it lives, each entry answers as the test sets it,
// and an entry the test leaves alone answers as in a process without the processing. The
// record in use before comes back when it goes.
namespace zivovaduv::test {

class ReplaceableServices {
  public:
    // previous_ binds to the record Services() gives before the swap; it is held by reference, so
    // that record must still exist when the destructor hands it back.
    ReplaceableServices() : previous_(Services()) {
        // Current is set before the forwarding record goes in, so a service called at once already
        // finds this object.
        Current() = this;
        UseServices(kForwarding);
    }
    ~ReplaceableServices() {
        // The saved record goes back first and Current is cleared only afterwards, so while
        // kForwarding is still installed Current still points here.
        UseServices(previous_);
        Current() = nullptr;
    }
    ReplaceableServices(const ReplaceableServices&) = delete;
    ReplaceableServices& operator=(const ReplaceableServices&) = delete;

    // Each member starts as the matching entry of StandaloneServices(), so a test that sets only
    // MessageBox, say, gets the standalone behaviour for the rest; assigning a member takes effect
    // on the next forwarded call.
    std::function<void(const std::string& text)> OutputDebugText =
        StandaloneServices().OutputDebugText;
    std::function<bool(const std::string& caption, const std::string& text, TMessageBoxKind kind)>
        MessageBox = StandaloneServices().MessageBox;
    std::function<bool(const std::string& address, const std::string& subject,
                       const std::string& file)>
        SendMailWithAttachment = StandaloneServices().SendMailWithAttachment;
    std::function<std::string()> MailDate = StandaloneServices().MailDate;
    std::function<std::string()> OSName = StandaloneServices().OSName;
    std::function<std::string()> LastExceptionClassName =
        StandaloneServices().LastExceptionClassName;
    std::function<std::uintptr_t()> CurrentExceptionAddress =
        StandaloneServices().CurrentExceptionAddress;
    std::function<std::string()> CallStackText = StandaloneServices().CallStackText;
    std::function<bool()> SendProgressWindowOpen = StandaloneServices().SendProgressWindowOpen;
    std::function<TZivovaDuvModuleOptions*()> CurrentOptions = StandaloneServices().CurrentOptions;
    std::function<void(bool run)> SetWatchdogRunning = StandaloneServices().SetWatchdogRunning;
    std::function<void(bool on)> SetLibrarySwitch = StandaloneServices().SetLibrarySwitch;

  private:
    const TZivovaDuvServices& previous_;

    // A function-local static gives the header one shared pointer without a separate definition;
    // it is null whenever no instance lives.
    static ReplaceableServices*& Current() {
        static ReplaceableServices* current = nullptr;
        return current;
    }

    // Each Forward function has the signature of its record entry and only relays to the live
    // object's member, returning its result.
    static void ForwardOutputDebugText(const std::string& text) {
        Current()->OutputDebugText(text);
    }
    static bool ForwardMessageBox(const std::string& caption, const std::string& text,
                                  TMessageBoxKind kind) {
        return Current()->MessageBox(caption, text, kind);
    }
    static bool ForwardSendMailWithAttachment(const std::string& address,
                                              const std::string& subject, const std::string& file) {
        return Current()->SendMailWithAttachment(address, subject, file);
    }
    static std::string ForwardMailDate() { return Current()->MailDate(); }
    static std::string ForwardOSName() { return Current()->OSName(); }
    static std::string ForwardLastExceptionClassName() {
        return Current()->LastExceptionClassName();
    }
    static std::uintptr_t ForwardCurrentExceptionAddress() {
        return Current()->CurrentExceptionAddress();
    }
    static std::string ForwardCallStackText() { return Current()->CallStackText(); }
    static bool ForwardSendProgressWindowOpen() { return Current()->SendProgressWindowOpen(); }
    static TZivovaDuvModuleOptions* ForwardCurrentOptions() { return Current()->CurrentOptions(); }
    static void ForwardSetWatchdogRunning(bool run) { Current()->SetWatchdogRunning(run); }
    static void ForwardSetLibrarySwitch(bool on) { Current()->SetLibrarySwitch(on); }

    // This can be constexpr because every entry is the address of a static function; the
    // designated initialisers must follow the order of TZivovaDuvServices' fields.
    static constexpr TZivovaDuvServices kForwarding{
        .OutputDebugText = ForwardOutputDebugText,
        .MessageBox = ForwardMessageBox,
        .SendMailWithAttachment = ForwardSendMailWithAttachment,
        .MailDate = ForwardMailDate,
        .OSName = ForwardOSName,
        .LastExceptionClassName = ForwardLastExceptionClassName,
        .CurrentExceptionAddress = ForwardCurrentExceptionAddress,
        .CallStackText = ForwardCallStackText,
        .SendProgressWindowOpen = ForwardSendProgressWindowOpen,
        .CurrentOptions = ForwardCurrentOptions,
        .SetWatchdogRunning = ForwardSetWatchdogRunning,
        .SetLibrarySwitch = ForwardSetLibrarySwitch,
    };
};

}  // namespace zivovaduv::test
