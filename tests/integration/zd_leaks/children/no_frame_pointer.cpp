#include <cstddef>

#include "recording_dispatcher.h"

// Code built without frame pointers keeps anything in the frame-pointer register; this
// routine calls the allocator with one that points just below the top of the address space.
extern "C" void* AllocateWithoutFramePointer(std::size_t size);
asm(R"(
    .text
    .globl AllocateWithoutFramePointer
AllocateWithoutFramePointer:
    push %rbp
    mov $-8, %rbp
    call malloc@PLT
    pop %rbp
    ret
)");

void* volatile kept;

int main() {
    kept = AllocateWithoutFramePointer(24);
    return 0;
}
