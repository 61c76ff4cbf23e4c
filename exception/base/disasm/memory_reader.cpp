#include "exception/base/disasm/memory_reader.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace zivovaduv {

size_t TProcessMemory::Read(uint64_t Address, uint8_t* Buffer, size_t Size) const {
    // The kernel copies for us and answers EFAULT instead of raising a signal. Reading page by
    // page gives the exact count of leading readable bytes, as a failed page ends the copy.
    static const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    size_t done = 0;
    while (done < Size) {
        const uint64_t at = Address + done;
        if (at < Address) {
            break;
        }
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(Size - done, page - at % page));
        iovec local{Buffer + done, chunk};
        iovec remote{reinterpret_cast<void*>(at), chunk};
        const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
        if (copied <= 0) {
            break;
        }
        done += static_cast<size_t>(copied);
        if (static_cast<size_t>(copied) < chunk) {
            break;
        }
    }
    return done;
}

}  // namespace zivovaduv
