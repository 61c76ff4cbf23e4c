#pragma once

#include <sys/types.h>

#include <span>

// The program's threads held while a report is shown, as the options' ThreadOptions ask: a
// real-time signal stops each one in a handler that waits until the report is done. A thread
// that was stopped where it may hold a lock the report needs is let go at once and runs on:
// inside the C library, the loader, the C++ run time or the unwinder (the heap's, stdio's and
// the modules' locks) unless it waits there in a system call that holds none (an event
// loop's poll, a condition variable), or inside the library's own locked sections. Every
// hold has a deadline: a thread runs again after it however long the report stays on the
// screen.
namespace zivovaduv {

// Installs the signal's handler; false when it cannot be had.
bool InstallThreadHoldSignal();
void UninstallThreadHoldSignal();

// Holds each thread in turn, waiting for each at most AnswerTimeoutMs; returns how many are
// held. The threads already held stay held.
int HoldThreads(std::span<const pid_t> threads, int answerTimeoutMs = 250);
// Lets every held thread run again.
void ReleaseHeldThreads();

}  // namespace zivovaduv
