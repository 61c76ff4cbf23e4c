#pragma once

#include <string>
#include <vector>

namespace zivovaduv {

struct TChildOutcome {
    bool Started = false;
    // Why the program could not start (an errno value), when it did not.
    int StartError = 0;
    // The exit code; -1 when the program ended by a signal.
    int ExitCode = -1;
};

// Runs Program, looked up on PATH, with Arguments and no shell, and waits for it to end.
TChildOutcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace zivovaduv
