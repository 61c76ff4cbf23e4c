#pragma once

// A guarded alternate signal stack for the calling thread, so that the fault handlers still
// run when the thread's own stack is exhausted.
namespace zivovaduv {

// Gives the calling thread its alternate stack unless it has one; false when none could be
// set up. The stack is given back when the thread ends.
bool EnsureAlternateStack() noexcept;

}  // namespace zivovaduv
