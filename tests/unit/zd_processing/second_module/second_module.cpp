// A second module of the process that carries the library's shared blocks and event entries:
// it finds the program's blocks and ExceptionManager by their exported names.
#include <dlfcn.h>

#include <cstdint>
#include <stdexcept>

#include "exception/base/utils/shared_block.h"

namespace {

int notifications = 0;

std::uintptr_t OwnHandle() {
    Dl_info info{};
    dladdr(reinterpret_cast<const void*>(&OwnHandle), &info);
    return reinterpret_cast<std::uintptr_t>(info.dli_fbase);
}

}  // namespace

extern "C" {

// The event entry the program's processing calls for an exception raised here.
void ZivovaDuv_ExceptionNotifyEvent(void*, bool*) {
    ++notifications;
}

int SecondModuleNotifications() {
    return notifications;
}

std::uint8_t* SecondModuleBlock(std::uint32_t id) {
    static zivovaduv::TSharedBlock block;
    block = zivovaduv::CreateSharedBlock(zivovaduv::kModuleBlockPrefix, id, 1);
    return block.Data();
}

// Raises and catches an exception here and hands it to the program's ExceptionManager, as a
// framework handler of this module does.
bool SecondModuleRaise() {
    using TManager = bool(const void*, std::uintptr_t, std::uint8_t, std::uintptr_t);
    auto* manager = reinterpret_cast<TManager*>(dlsym(RTLD_DEFAULT, "ExceptionManager"));
    if (manager == nullptr) {
        return false;
    }
    try {
        throw std::runtime_error("raised in the second module");
    } catch (...) {
        return manager(nullptr, 0, 0, OwnHandle());
    }
}
}
