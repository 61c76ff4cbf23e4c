/*
 * Reads files through a descriptor with positioned reads. SiblingFileName derives the debug file
 * name, ReadFileBytes loads a whole file through TFileReader, and the reader takes its size once,
 * when it opens the file.
 */
#include "exception/base/debuginfo/module_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace zivovaduv {

std::string SiblingFileName(const std::string& moduleFileName, std::string_view extension) {
    return std::filesystem::path(moduleFileName).replace_extension(extension).string();
}

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& fileName) {
    const TFileReader file(fileName);
    if (!file.IsOpen()) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(file.Size());
    // The size comes from the stat taken at open, so a file that shrinks afterwards makes the read
    // fail instead of returning a short buffer.
    if (!file.ReadAt(0, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

TFileReader::TFileReader(const std::string& fileName)
    : descriptor_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    // A failed stat or a file that is not regular, such as a directory or pipe, closes the
    // descriptor, because st_size would not describe readable bytes.
    if (descriptor_ >= 0 && (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (descriptor_ >= 0) {
        size_ = static_cast<uint64_t>(status.st_size);
    }
}

TFileReader::~TFileReader() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool TFileReader::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    // Checks offset first, so size_ - offset cannot wrap.
    if (descriptor_ < 0 || offset > size_ || out.size() > size_ - offset) {
        return false;
    }
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::pread(descriptor_, out.data() + done, out.size() - done,
                                    static_cast<off_t>(offset + done));
        // Short reads and interrupted calls are retried until every byte arrives. A read that
        // returns zero means the end of the file came early.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace zivovaduv
