/*
 * Gives each thread, on its first EnsureAlternateStack call, a private mapping of one page plus 64
 * KiB. The lowest page is made inaccessible and the rest is registered with sigaltstack. A
 * thread_local owner disables the stack and unmaps it when the thread ends.
 */
#include "exception/capture/threads/alternate_stack.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>

namespace zivovaduv {

namespace {

constexpr std::size_t kAlternateStackSize = 64 * 1024;

// Owns the calling thread's alternate stack: a guard page below it catches a handler that
// overruns it.
class TAlternateStack {
  public:
    bool Install() noexcept {
        // Repeated calls on a thread that already has its stack succeed without mapping again.
        if (block_ != nullptr) {
            return true;
        }
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* block = mmap(nullptr, page + kAlternateStackSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (block == MAP_FAILED) {
            return false;
        }
        // The stack starts one page above the block, so the inaccessible page lies directly below
        // it.
        mprotect(block, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(block) + page;
        stack.ss_size = kAlternateStackSize;
        if (sigaltstack(&stack, nullptr) != 0) {
            // When sigaltstack refuses, the block is unmapped and block_ stays null, so a later
            // call tries again.
            munmap(block, page + kAlternateStackSize);
            return false;
        }
        block_ = block;
        size_ = page + kAlternateStackSize;
        return true;
    }

    ~TAlternateStack() {
        if (block_ == nullptr) {
            return;
        }
        stack_t off{};
        // The alternate stack is disabled before the memory is unmapped, so no signal is delivered
        // onto freed memory.
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        munmap(block_, size_);
    }

  private:
    void* block_ = nullptr;
    std::size_t size_ = 0;
};

thread_local TAlternateStack alternateStack;

}  // namespace

bool EnsureAlternateStack() noexcept {
    return alternateStack.Install();
}

}  // namespace zivovaduv
