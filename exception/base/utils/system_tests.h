#pragma once

#include <sys/types.h>

#include <string>

// Tests of the running system and process.
namespace zivovaduv {

// True when a tracer (debugger) is attached: "TracerPid" in /proc/self/status is not 0.
// Uses only system calls, so it may run in a signal handler.
bool IsDebuggerPresentSafe() noexcept;

// Text for the debugger: a line on standard error, only while a debugger is attached.
void OutputDebugLine(const std::string& text);

// The kernel's name and release ("Linux 6.1.0-13-amd64"); empty when the system does not say.
std::string KernelNameAndRelease();

// True when the thread of this process with the kernel id Tid still runs (signal 0
// reaches it).
bool IsThreadAlive(pid_t tid) noexcept;

// Character-set number of the dialogs' fonts: the library's text is Windows-1252, whose
// character set is ANSI_CHARSET (0).
int GetDefaultCharset();

}  // namespace zivovaduv
