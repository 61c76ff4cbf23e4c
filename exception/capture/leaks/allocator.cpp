// The heap of an executable that catches leaks. Linking this object makes the executable
// define the malloc family and every form of operator new and delete, so that its own code,
// the C++ library and every shared library it loads allocate through the leak catcher,
// which forwards to the C library's heap. It also wraps main (the link option
// --wrap=main) to learn when the program's own code begins, and reports the leaks after the
// program's static objects are gone.
//
// Each entry hands the catcher its own frame: the allocation's call stack is the chain of
// frame pointers from there. The entries are built with frame pointers and without sibling
// calls, so that frame is theirs while the catcher reads it.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "exception/capture/leaks/leak_catcher.h"

using zivovaduv::LeakCatcherAllocate;
using zivovaduv::LeakCatcherFree;
using zivovaduv::TBlockKind;

namespace {

std::uintptr_t Caller(void* returnAddress) {
    return reinterpret_cast<std::uintptr_t>(returnAddress);
}

#define ZD_CALLER Caller(__builtin_return_address(0))
#define ZD_FRAME __builtin_frame_address(0)

constexpr std::size_t kPageSize = 4096;

bool IsPowerOfTwo(std::size_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// operator new: the new-handler gets its chances before bad_alloc.
void* NewBlock(std::size_t size, std::size_t alignment, TBlockKind kind, const void* frame) {
    for (;;) {
        if (void* block = LeakCatcherAllocate(size == 0 ? 1 : size, alignment, kind, frame)) {
            return block;
        }
        std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void* NewBlockNoThrow(std::size_t size, std::size_t alignment, TBlockKind kind,
                      const void* frame) noexcept {
    try {
        return NewBlock(size, alignment, kind, frame);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

int __real_main(int argc, char** argv, char** envp);

int __wrap_main(int argc, char** argv, char** envp) {
    zivovaduv::LeakCatcherMainStarted();
    const int status = __real_main(argc, argv, envp);
    zivovaduv::LeakCatcherMainReturned();
    return status;
}

// Runs after every other destructor of the executable and after the exit handlers.
__attribute__((destructor(101))) static void ReportLeaksAtExit() {
    zivovaduv::LeakCatcherFinalise();
}

void* malloc(std::size_t size) {
    return LeakCatcherAllocate(size, 0, TBlockKind::Data, ZD_FRAME);
}

void free(void* block) {
    LeakCatcherFree(block, ZD_CALLER);
}

void* calloc(std::size_t count, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* block = LeakCatcherAllocate(total, 0, TBlockKind::Data, ZD_FRAME);
    if (block != nullptr) {
        std::memset(block, 0, total);
    }
    return block;
}

void* realloc(void* block, std::size_t size) {
    return zivovaduv::LeakCatcherReallocate(block, size, ZD_FRAME);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) {
    std::size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return zivovaduv::LeakCatcherReallocate(block, total, ZD_FRAME);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
    if (!IsPowerOfTwo(alignment) || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    void* block = LeakCatcherAllocate(size, alignment, TBlockKind::Data, ZD_FRAME);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return LeakCatcherAllocate(size, alignment, TBlockKind::Data, ZD_FRAME);
}

void* memalign(std::size_t alignment, std::size_t size) {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return LeakCatcherAllocate(size, alignment, TBlockKind::Data, ZD_FRAME);
}

void* valloc(std::size_t size) {
    return LeakCatcherAllocate(size, kPageSize, TBlockKind::Data, ZD_FRAME);
}

void* pvalloc(std::size_t size) {
    const std::size_t rounded = (size + kPageSize - 1) / kPageSize * kPageSize;
    return LeakCatcherAllocate(rounded == 0 ? kPageSize : rounded, kPageSize, TBlockKind::Data,
                               ZD_FRAME);
}

std::size_t malloc_usable_size(void* block) {
    return zivovaduv::LeakCatcherUsableSize(block);
}

}  // extern "C"

void* operator new(std::size_t size) {
    return NewBlock(size, 0, TBlockKind::Object, ZD_FRAME);
}
void* operator new[](std::size_t size) {
    return NewBlock(size, 0, TBlockKind::Data, ZD_FRAME);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 0, TBlockKind::Object, ZD_FRAME);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, 0, TBlockKind::Data, ZD_FRAME);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return NewBlock(size, static_cast<std::size_t>(alignment), TBlockKind::Object, ZD_FRAME);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return NewBlock(size, static_cast<std::size_t>(alignment), TBlockKind::Data, ZD_FRAME);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, static_cast<std::size_t>(alignment), TBlockKind::Object, ZD_FRAME);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NewBlockNoThrow(size, static_cast<std::size_t>(alignment), TBlockKind::Data, ZD_FRAME);
}

void operator delete(void* block) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete(void* block, std::size_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block, std::size_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete(void* block, std::align_val_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    LeakCatcherFree(block, ZD_CALLER);
}
