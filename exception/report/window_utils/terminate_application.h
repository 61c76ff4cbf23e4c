#pragma once

// Ending the program after a report, or starting it again first.
namespace zivovaduv {

// Starts a new copy of the program: the same executable and arguments, in the folder the
// program started in, in a process group of its own. False when it could not be started.
bool RestartApplication();

// With Restart the new copy is started first; then the process ends at once with exit code 1,
// without running exit handlers that the fault may have broken.
[[noreturn]] void TerminateApplication(bool restart);

}  // namespace zivovaduv
