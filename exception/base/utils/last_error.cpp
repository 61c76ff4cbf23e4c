/*
 * Keeps the library's most recent error in one process-wide record guarded by a mutex.
 * SetZivovaDuvError replaces the record and writes a warning to the debugger output and to the
 * internal-error log. ClearZivovaDuvError resets it to eeNone with no message, and
 * LastZivovaDuvError returns a copy. For sending errors while the send-progress window is open, a
 * shortened text is also shown in a message box.
 */
#include "exception/base/utils/last_error.h"

#include <mutex>

#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/services.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

std::mutex lastErrorLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
TZivovaDuvLastError& lastError() {
    // The record is never deleted, so it also stays usable while static objects are being
    // destroyed.
    static auto* value = new TZivovaDuvLastError;
    return *value;
}

// A message box says what failed in a few lines; the whole text is in the log.
constexpr std::size_t kShownLines = 6;
constexpr std::size_t kShownLineLength = 160;

// Example: ten lines give the first six joined with CR LF and a last line "...". A 200-character
// line is cut to 160 characters plus "...". A final LF leaves no text behind, so it adds no
// ellipsis.
std::string FirstLines(std::string_view text) {
    std::string shown;
    std::size_t lines = 0;
    while (!text.empty() && lines < kShownLines) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!shown.empty()) {
            shown += "\r\n";
        }
        shown += line.size() > kShownLineLength
                     ? std::string(line.substr(0, kShownLineLength)) + "..."
                     : std::string(line);
        ++lines;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    if (!text.empty()) {
        shown += "\r\n...";
    }
    return shown;
}

bool IsSendingError(TZivovaDuvErrorCode code) {
    // Depends on the enumerators' order: every code from the SMTP code to the tracker code counts.
    return code >= TZivovaDuvErrorCode::eeEmailSMTPError &&
           code <= TZivovaDuvErrorCode::eeWebTrakerError;
}

}  // namespace

void SetZivovaDuvError(TZivovaDuvErrorCode code, std::string_view message, std::string_view shown) {
    {
        // The lock is released before output and the message box, so a box the user leaves open
        // does not block readers.
        std::lock_guard guard(lastErrorLock);
        lastError() = {code, std::string(message)};
    }
    const TZivovaDuvServices& services = Services();
    const std::string warning = "[WARNING] - Code: " + std::string(ErrorCodeName(code)) +
                                " - Address: " + IntToHex(services.CurrentExceptionAddress(), 16) +
                                " - Message: \"" + std::string(message) + "\"";
    services.OutputDebugText(warning);
    WriteLibraryLogLine(warning);
    if (IsSendingError(code) && services.SendProgressWindowOpen()) {
        services.MessageBox("Error.", FirstLines(shown.empty() ? message : shown),
                            TMessageBoxKind::Error);
    }
}

void ClearZivovaDuvError() {
    std::lock_guard guard(lastErrorLock);
    lastError() = {};
}

TZivovaDuvLastError LastZivovaDuvError() {
    std::lock_guard guard(lastErrorLock);
    return lastError();
}

}  // namespace zivovaduv
