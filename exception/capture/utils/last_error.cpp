/*
 * Keeps the library's last error in one heap record guarded by a mutex. Setting an error stores
 * the code and message, then, after releasing the lock, writes a warning through the host seams.
 * For sending errors while the send-progress window is open, it also shows a message box. Clearing
 * restores the default record, and LastZivovaDuvError returns a copy taken under the lock.
 */
#include "exception/capture/utils/last_error.h"

#include <mutex>

#include "exception/capture/utils/host_seams.h"
#include "exception/capture/utils/strings.h"

namespace zivovaduv {

namespace {

std::mutex lastErrorLock;
// Made on first use: the library may run before this file's static objects are
// constructed (an exception in a static initialiser of the program).
TZivovaDuvLastError& lastError() {
    static auto* value = new TZivovaDuvLastError;
    return *value;
}

// Relies on the enum's order: every code declared between these two counts as a sending error.
bool IsSendingError(TZivovaDuvErrorCode code) {
    return code >= TZivovaDuvErrorCode::eeEmailSMTPError &&
           code <= TZivovaDuvErrorCode::eeWebTrakerError;
}

}  // namespace

void SetZivovaDuvError(TZivovaDuvErrorCode code, std::string_view message) {
    {
        std::lock_guard guard(lastErrorLock);
        lastError() = {code, std::string(message)};
    }
    // The seams are called after the lock is released, so a seam that records or reads an error
    // does not block on this non-recursive mutex.
    TZivovaDuvHostSeams& seams = HostSeams();
    seams.OutputDebugText("[WARNING] - Code: " + std::string(ErrorCodeName(code)) +
                          " - Address: " + IntToHex(seams.CurrentExceptionAddress(), 16) +
                          " - Message: \"" + std::string(message) + "\"");
    if (IsSendingError(code) && seams.SendProgressWindowOpen()) {
        seams.MessageBox("Error.", std::string(message), TMessageBoxKind::Error);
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
