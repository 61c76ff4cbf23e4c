/*
 * Probes of the running process and kernel made through direct system calls and /proc, without
 * shared state.
 */
#include "exception/base/utils/system_tests.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace zivovaduv {

bool IsDebuggerPresentSafe() noexcept {
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[4096];
    ssize_t length = 0;
    // At most 4095 bytes are read, leaving room for the terminator that strstr needs.
    while (length < static_cast<ssize_t>(sizeof buffer) - 1) {
        const ssize_t got = read(fd, buffer + length, sizeof buffer - 1 - length);
        if (got <= 0) {
            break;
        }
        length += got;
    }
    close(fd);
    buffer[length] = '\0';
    const char* line = std::strstr(buffer, "TracerPid:");
    if (line == nullptr) {
        return false;
    }
    for (line += std::strlen("TracerPid:"); *line == ' ' || *line == '\t'; ++line) {
    }
    // A leading digit 1 to 9 means a nonzero tracer pid; 0 means none is attached.
    return *line >= '1' && *line <= '9';
}

void OutputDebugLine(const std::string& text) {
    if (IsDebuggerPresentSafe()) {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

std::string KernelNameAndRelease() {
    utsname names{};
    if (uname(&names) != 0) {
        return {};
    }
    return std::string(names.sysname) + ' ' + names.release;
}

bool IsThreadAlive(pid_t tid) noexcept {
    // Signal 0 checks that the thread exists in this process without delivering anything.
    return tid > 0 && syscall(SYS_tgkill, getpid(), tid, 0) == 0;
}

int GetDefaultCharset() {
    return 0;
}

}  // namespace zivovaduv
