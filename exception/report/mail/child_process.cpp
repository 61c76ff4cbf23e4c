/*
 * Starts a program through posix_spawnp, which searches PATH, with the program name as argv[0],
 * the given arguments and the current environment. It then waits for the program to end and
 * reports whether it started, why not, and its exit code.
 */
#include "exception/report/mail/child_process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace zivovaduv {

TChildOutcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    TChildOutcome outcome;
    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        outcome.StartError = error;
        return outcome;
    }
    outcome.Started = true;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return outcome;
        }
    }
    if (WIFEXITED(status)) {
        outcome.ExitCode = WEXITSTATUS(status);
    }
    return outcome;
}

}  // namespace zivovaduv
