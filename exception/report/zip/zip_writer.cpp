#include "exception/report/zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fstream>

#include "exception/report/zip/memory_source.h"

namespace zivovaduv {

namespace {

constexpr std::size_t kMaxNameLength = 0xFFFF;

// Reads exactly the size the file had when it was opened; a file that shrinks meanwhile fails.
bool ReadWholeFile(const std::string& fileName, std::string& bytes, std::time_t& modified) {
    const int file = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    struct stat info;
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        modified = info.st_mtime;
    }
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t count = read(file, bytes.data() + done, bytes.size() - done);
        ok = count > 0;
        done += ok ? static_cast<std::size_t>(count) : 0;
    }
    close(file);
    return ok;
}

// An archive without entries is just the end-of-central-directory record. libzip writes no
// file at all in that case, yet the caller asked for an archive.
bool WriteEmptyArchive(const std::string& fileName) {
    const char record[22] = {'P', 'K', 5, 6};
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(record, sizeof record);
    return static_cast<bool>(out.flush());
}

}  // namespace

TZipWriter::TZipWriter(const std::string& fileName, const std::string& password)
    : FFileName(fileName), FPassword(password) {
    unlink(fileName.c_str());
    int error = 0;
    FZip = zip_open(fileName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
}

TZipWriter::~TZipWriter() {
    Close();
}

bool TZipWriter::AddFile(const std::string& fileName, const std::string& nameInZip) {
    // The name length field has 16 bits; libzip would silently cut a longer name.
    if (nameInZip.size() > kMaxNameLength) {
        return false;
    }
    std::string bytes;
    std::time_t modified = 0;
    if (FZip == nullptr || !ReadWholeFile(fileName, bytes, modified)) {
        return false;
    }
    zip_source_t* source = CreateMemorySource(FZip, std::move(bytes), modified);
    if (source == nullptr) {
        return false;
    }
    // CP437 keeps the 8-bit name bytes untouched and without the UTF-8 flag, as the names have
    // always been written.
    const zip_int64_t index = zip_file_add(FZip, nameInZip.c_str(), source, ZIP_FL_ENC_CP437);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    const auto entry = static_cast<zip_uint64_t>(index);
    const bool ok = zip_set_file_compression(FZip, entry, ZIP_CM_DEFLATE, 9) == 0 &&
                    (FPassword.empty() || zip_file_set_encryption(FZip, entry, ZIP_EM_TRAD_PKWARE,
                                                                  FPassword.c_str()) == 0);
    if (!ok) {
        zip_delete(FZip, entry);
    }
    return ok;
}

bool TZipWriter::Close() {
    if (FZip == nullptr) {
        return false;
    }
    const bool written = zip_close(FZip) == 0;
    if (!written) {
        zip_discard(FZip);
    }
    FZip = nullptr;
    return written && (access(FFileName.c_str(), F_OK) == 0 || WriteEmptyArchive(FFileName));
}

}  // namespace zivovaduv
