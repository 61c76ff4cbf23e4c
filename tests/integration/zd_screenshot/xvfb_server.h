#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// An Xvfb of the test's own on a display number the server picks itself (-displayfd), so
// tests running side by side never share one. DISPLAY points at it while it lives.
class TXvfbServer {
  public:
    explicit TXvfbServer(const std::string& screen = "800x600x24") {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            return;
        }
        FPid = fork();
        if (FPid == 0) {
            close(pipeFds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(pipeFds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi",
                   "96", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string number;
        char c;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(pipeFds[0]);
        if (!number.empty()) {
            FDisplay = ":" + number;
            const char* saved = std::getenv("DISPLAY");
            FSavedDisplay = saved != nullptr ? saved : "";
            FHadDisplay = saved != nullptr;
            setenv("DISPLAY", FDisplay.c_str(), 1);
        }
    }
    ~TXvfbServer() {
        if (!FDisplay.empty()) {
            FHadDisplay ? setenv("DISPLAY", FSavedDisplay.c_str(), 1) : unsetenv("DISPLAY");
        }
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            int status = 0;
            waitpid(FPid, &status, 0);
        }
    }
    TXvfbServer(const TXvfbServer&) = delete;
    TXvfbServer& operator=(const TXvfbServer&) = delete;

    // Empty when the server did not come up.
    const std::string& Display() const { return FDisplay; }

  private:
    pid_t FPid = -1;
    std::string FDisplay;
    std::string FSavedDisplay;
    bool FHadDisplay = false;
};
