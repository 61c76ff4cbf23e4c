/*
 * Holds the process-wide table of host callbacks that the library calls instead of reaching the
 * platform directly, and fills that table with defaults. By default, debug text goes to stderr
 * only while a debugger is reported, message boxes and mail sending return false, and exception
 * details come back empty or zero. HostSeams builds the table on first use. ResetHostSeams
 * replaces the whole table with a fresh default one, dropping anything the program installed.
 */
#include "exception/capture/utils/host_seams.h"

#include <sys/utsname.h>

#include <cstdio>
#include <ctime>

#include "exception/capture/utils/system_tests.h"

namespace zivovaduv {

namespace {

std::string DefaultMailDate() {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is in seconds east of UTC, so this gives minutes. For example, UTC+5:30 gives
    // 19800 / 60 = 330, printed as "+0530", and -210 prints as "-0330".
    const long offset = local.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    // Uses fixed English day and month names so the header does not depend on the locale.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}

std::string DefaultOSName() {
    utsname names{};
    // If uname fails, the OS name is an empty string.
    if (uname(&names) != 0) {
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
    seams.MailDate = DefaultMailDate;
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
    static auto* seams = new TZivovaDuvHostSeams(Defaults());
    return *seams;
}

void ResetHostSeams() {
    // Fields that Defaults does not set return to their default-initialised state.
    HostSeams() = Defaults();
}

}  // namespace zivovaduv
