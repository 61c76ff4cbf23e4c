/*
 * Builds the default host seams and keeps one process-wide set that the rest of the library reads
 * and replaces.
 */
#include "exception/base/utils/host_seams.h"

#include <sys/utsname.h>

#include <cstdio>
#include <ctime>

#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/system_tests.h"

namespace zivovaduv {

namespace {

std::string DefaultOSName() {
    utsname names{};
    if (uname(&names) != 0) {
        // Empty when uname fails; otherwise the kernel name, a space and its release.
        return {};
    }
    return std::string(names.sysname) + ' ' + names.release;
}

TZivovaDuvHostSeams Defaults() {
    TZivovaDuvHostSeams seams;
    seams.OutputDebugText = [](const std::string& text) {
        if (IsDebuggerPresentSafe()) {
            std::fprintf(stderr, "%s\n", text.c_str());
        }
    };
    seams.MessageBox = [](const std::string&, const std::string&, TMessageBoxKind) {
        return false;
    };
    seams.SendMailWithAttachment = [](const std::string&, const std::string&, const std::string&) {
        return false;
    };
    seams.MailDate = [] { return FormatMailDate(std::time(nullptr)); };
    seams.OSName = DefaultOSName;
    seams.LastExceptionClassName = [] { return std::string(); };
    seams.CurrentExceptionAddress = [] { return std::uintptr_t{0}; };
    seams.CallStackText = [] { return std::string(); };
    seams.SendProgressWindowOpen = [] { return false; };
    return seams;
}

}  // namespace

// Never freed: the library's finalisation resets the seams after the program's static objects
// are gone.
TZivovaDuvHostSeams& HostSeams() {
    // Created on the first call. ResetHostSeams assigns into this same object, so references taken
    // earlier stay valid after a reset.
    static auto* seams = new TZivovaDuvHostSeams(Defaults());
    return *seams;
}

void ResetHostSeams() {
    HostSeams() = Defaults();
}

}  // namespace zivovaduv
