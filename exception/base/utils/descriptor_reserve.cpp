#include "exception/base/utils/descriptor_reserve.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace zivovaduv {

namespace {

// A full report holds the log, reads its settings and the system's files, and writes its
// attachments, a few of them open at once.
constexpr int kReserved = 16;

// Each slot holds its descriptor plus one, so that zero, the start value, means empty.
std::atomic<int> reserved[kReserved];

}  // namespace

void ReserveDescriptors() noexcept {
    for (std::atomic<int>& slot : reserved) {
        if (slot.load() != 0) {
            continue;
        }
        const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        int empty = 0;
        if (!slot.compare_exchange_strong(empty, fd + 1)) {
            close(fd);
        }
    }
}

void ReleaseDescriptors() noexcept {
    for (std::atomic<int>& slot : reserved) {
        if (const int held = slot.exchange(0); held != 0) {
            close(held - 1);
        }
    }
}

}  // namespace zivovaduv
