/*
 * Keeps the services record in use behind one atomic pointer. The pointer starts at a constant
 * standalone record whose entries answer no, nothing or zero. UseServices swaps in another record,
 * and Services dereferences whichever one is current.
 */
#include "exception/base/utils/services.h"

#include <atomic>

#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/system_tests.h"

namespace zivovaduv {

namespace {

bool NoMessageBox(const std::string&, const std::string&, TMessageBoxKind) {
    return false;
}

bool NoMail(const std::string&, const std::string&, const std::string&) {
    return false;
}

std::string NoText() {
    return {};
}

std::uintptr_t NoAddress() {
    return 0;
}

bool NoWindow() {
    return false;
}

TZivovaDuvModuleOptions* NoOptions() {
    return nullptr;
}

void NoSwitch(bool) {}

constinit const TZivovaDuvServices kStandalone{
    .OutputDebugText = OutputDebugLine,
    .MessageBox = NoMessageBox,
    .SendMailWithAttachment = NoMail,
    .MailDate = CurrentMailDate,
    .OSName = KernelNameAndRelease,
    .LastExceptionClassName = NoText,
    .CurrentExceptionAddress = NoAddress,
    .CallStackText = NoText,
    .SendProgressWindowOpen = NoWindow,
    .CurrentOptions = NoOptions,
    .SetWatchdogRunning = NoSwitch,
    .SetLibrarySwitch = NoSwitch,
};

// A plain pointer to a constant: the library's finalisation still reads it after the
// program's static objects are gone.
constinit std::atomic<const TZivovaDuvServices*> inUse{&kStandalone};

}  // namespace

// The acquire load pairs with the release store in UseServices, so a reader sees every entry of a
// newly installed record.
const TZivovaDuvServices& Services() noexcept {
    return *inUse.load(std::memory_order_acquire);
}

void UseServices(const TZivovaDuvServices& services) noexcept {
    // Only the pointer is stored and the record is not copied, so the caller's object itself is
    // read from then on.
    inUse.store(&services, std::memory_order_release);
}

const TZivovaDuvServices& StandaloneServices() noexcept {
    return kStandalone;
}

}  // namespace zivovaduv
