#include "exception/base/utils/memory_probe.h"

#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace zivovaduv {

namespace {

constexpr std::size_t kEmergencySize = 16 * 1024 * 1024;
std::atomic<void*> emergencyBlock{nullptr};

// Reads through the kernel: an unreadable page makes the call fail, it never faults.
bool KernelRead(const void* address, void* buffer, std::size_t size) noexcept {
    iovec local{buffer, size};
    iovec remote{const_cast<void*>(address), size};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(size);
}

}  // namespace

bool SafeRead(const void* address, void* buffer, std::size_t size) noexcept {
    if (address == nullptr) {
        return false;
    }
    return size == 0 || KernelRead(address, buffer, size);
}

bool IsValidBlockAddr(const void* address, std::size_t size) noexcept {
    if (address == nullptr) {
        return false;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(address);
    if (size > 0 && start + size - 1 < start) {
        return false;
    }
    unsigned char scratch[4096];
    std::size_t done = 0;
    do {
        const std::size_t chunk = std::min(size - done, sizeof scratch);
        if (!SafeRead(reinterpret_cast<const void*>(start + done), scratch, chunk)) {
            return false;
        }
        done += chunk;
    } while (done < size);
    return true;
}

bool IsValidObject(const void* object) noexcept {
    // Itanium C++ layout: the object starts with its virtual table pointer, and the slot
    // before the table holds the type record, whose second word is the mangled name.
    const void* const* table = nullptr;
    const void* type = nullptr;
    const char* name = nullptr;
    if (!SafeRead(object, &table, sizeof table) || table == nullptr ||
        !SafeRead(table - 1, &type, sizeof type) || type == nullptr ||
        !SafeRead(static_cast<const void* const*>(type) + 1, &name, sizeof name)) {
        return false;
    }
    return IsReadableString(name, 1024);
}

bool IsReadableString(const char* text, std::size_t maxLength) noexcept {
    // The text ends somewhere in readable memory; read it a piece at a time, never across
    // a page boundary, up to its terminator.
    constexpr std::size_t kPage = 4096;
    std::size_t length = 0;
    while (length < maxLength) {
        const auto at = reinterpret_cast<std::uintptr_t>(text) + length;
        char piece[64];
        const std::size_t size = std::min(sizeof piece, kPage - at % kPage);
        if (!SafeRead(reinterpret_cast<const void*>(at), piece, size)) {
            return false;
        }
        const void* end = std::memchr(piece, '\0', size);
        if (end != nullptr) {
            return length + static_cast<std::size_t>(static_cast<const char*>(end) - piece) > 0;
        }
        length += size;
    }
    return false;
}

bool ReserveEmergencyMemory() noexcept {
    if (emergencyBlock.load() != nullptr) {
        return true;
    }
    void* block = mmap(nullptr, kEmergencySize, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) {
        return false;
    }
    void* expected = nullptr;
    if (!emergencyBlock.compare_exchange_strong(expected, block)) {
        munmap(block, kEmergencySize);
    }
    return true;
}

void ReleaseEmergencyMemory() noexcept {
    if (void* block = emergencyBlock.exchange(nullptr); block != nullptr) {
        munmap(block, kEmergencySize);
    }
}

}  // namespace zivovaduv
