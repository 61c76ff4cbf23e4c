#include "tests/unit/zd_processes/ending_process_reads.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zivovaduv {

std::atomic<bool> otherProcessesEndAsTheirStatIsRead{false};

namespace {

bool IsOtherProcessStat(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[256];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0) {
        return false;
    }
    target[length] = '\0';
    int process = 0;
    char file[16] = {};
    return std::sscanf(target, "/proc/%d/%15s", &process, file) == 2 &&
           std::strcmp(file, "stat") == 0 && process != getpid();
}

}  // namespace

}  // namespace zivovaduv

// The program's reads come here: the reading of another process's stat file fails as the
// kernel fails it when that process has ended since the file was opened.
extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
    if (zivovaduv::otherProcessesEndAsTheirStatIsRead.load() && zivovaduv::IsOtherProcessStat(fd)) {
        errno = ESRCH;
        return -1;
    }
    return syscall(SYS_read, fd, buffer, count);
}
