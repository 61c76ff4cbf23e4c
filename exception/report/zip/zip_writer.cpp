#include "exception/report/zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <new>

#include "exception/report/zip/zip_crypto.h"

namespace zivovaduv {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
// Format 2.0 (deflate, traditional encryption) on an MS-DOS host: the names are 8-bit bytes
// without the UTF-8 flag and there are no Unix permissions to keep.
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 0x1;
// Bits 1-2 of the flags tell which deflate level was used; 01 is the maximum.
constexpr std::uint16_t kFlagMaximumCompression = 0x2;
constexpr std::uint64_t kMax16 = 0xFFFF;
constexpr std::uint64_t kMax32 = 0xFFFFFFFF;

// The DOS date-time of a moment in local time (date in the high half, time in the low half, two
// second steps). The format has no years outside 1980-2107: earlier moments get the first day
// it has, later ones its last second.
std::uint32_t DosDateTime(std::time_t moment) {
    std::tm local{};
    if (localtime_r(&moment, &local) == nullptr) {
        return 0;
    }
    const int year = local.tm_year + 1900;
    if (year < 1980) {
        return (1u << 21) | (1u << 16);
    }
    if (year > 2107) {
        return (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
    }
    return static_cast<std::uint32_t>(year - 1980) << 25 |
           static_cast<std::uint32_t>(local.tm_mon + 1) << 21 |
           static_cast<std::uint32_t>(local.tm_mday) << 16 |
           static_cast<std::uint32_t>(local.tm_hour) << 11 |
           static_cast<std::uint32_t>(local.tm_min) << 5 |
           static_cast<std::uint32_t>(std::min(local.tm_sec, 59) / 2);
}

class TReadFile {
  public:
    explicit TReadFile(const std::string& fileName)
        : FHandle(open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~TReadFile() {
        if (FHandle >= 0) {
            close(FHandle);
        }
    }
    TReadFile(const TReadFile&) = delete;
    TReadFile& operator=(const TReadFile&) = delete;

    int Handle() const { return FHandle; }

  private:
    int FHandle;
};

// Reads exactly the size the file had when it was opened; a file that shrinks meanwhile, or
// one too large for the format, fails.
bool ReadWholeFile(const std::string& fileName, std::string& bytes, std::uint32_t& dosDateTime) {
    const TReadFile file(fileName);
    struct stat info;
    if (file.Handle() < 0 || fstat(file.Handle(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) > kMax32) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    dosDateTime = DosDateTime(info.st_mtime);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = read(file.Handle(), bytes.data() + done, bytes.size() - done);
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

uInt Chunk(std::size_t available) {
    return static_cast<uInt>(std::min<std::size_t>(available, UINT_MAX));
}

// Raw deflate (no zlib header or trailer) of the whole buffer at level 9.
bool DeflateRaw(const std::string& input, std::string& output) {
    // Without a stream zlib answers its most generous bound.
    output.resize(deflateBound(nullptr, input.size()));
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    int result;
    do {
        stream.avail_in = Chunk(input.size() - stream.total_in);
        stream.avail_out = Chunk(output.size() - stream.total_out);
        result = deflate(&stream, Z_FINISH);
    } while (result == Z_OK);
    output.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

struct TEntry {
    std::uint16_t Flags = kFlagMaximumCompression;
    std::uint32_t DosDateTime = 0;
    std::uint32_t Crc = 0;
    std::uint32_t Size = 0;
    std::string EncryptionHeader;
    std::string Data;

    std::uint64_t StoredSize() const { return EncryptionHeader.size() + Data.size(); }
};

// Everything an entry needs before anything of it is written.
bool PrepareEntry(const std::string& fileName, const std::string& password, TEntry& entry) {
    std::string bytes;
    if (!ReadWholeFile(fileName, bytes, entry.DosDateTime)) {
        return false;
    }
    entry.Size = static_cast<std::uint32_t>(bytes.size());
    entry.Crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    if (!DeflateRaw(bytes, entry.Data)) {
        return false;
    }
    if (password.empty()) {
        return true;
    }
    entry.Flags |= kFlagEncrypted;
    return ZipEncrypt(password, entry.Crc, entry.EncryptionHeader, entry.Data);
}

void Put16(std::string& out, std::uint64_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint64_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, (value >> 16) & 0xFFFF);
}

// The fields the local and the central header share, from the version needed to the length of
// the extra field.
void PutCommonFields(std::string& out, const TEntry& entry, const std::string& name) {
    Put16(out, kVersion);
    Put16(out, entry.Flags);
    Put16(out, kDeflated);
    Put32(out, entry.DosDateTime);
    Put32(out, entry.Crc);
    Put32(out, entry.StoredSize());
    Put32(out, entry.Size);
    Put16(out, name.size());
    Put16(out, 0);
}

// Everything written before the entry's data, the encryption header included.
std::string LocalHeader(const TEntry& entry, const std::string& name) {
    std::string header;
    Put32(header, kLocalHeaderSignature);
    PutCommonFields(header, entry, name);
    return header + name + entry.EncryptionHeader;
}

std::string CentralHeader(const TEntry& entry, const std::string& name, std::uint64_t offset) {
    std::string header;
    Put32(header, kCentralHeaderSignature);
    Put16(header, kVersion);
    PutCommonFields(header, entry, name);
    Put16(header, 0);  // comment length
    Put16(header, 0);  // disk number
    Put16(header, 0);  // internal attributes
    Put32(header, 0);  // external attributes
    Put32(header, offset);
    return header + name;
}

bool WriteAt(int file, std::uint64_t offset, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pwrite(file, bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (count <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(count);
    }
    return true;
}

}  // namespace

TZipWriter::TZipWriter(const std::string& fileName, const std::string& password)
    : FPassword(password) {
    unlink(fileName.c_str());
    // A report's zip holds patients' names and the screenshot, also when it is kept unsent.
    FFile = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

TZipWriter::~TZipWriter() {
    Close();
}

bool TZipWriter::AddFile(const std::string& fileName, const std::string& nameInZip) {
    if (FFile < 0 || nameInZip.size() > kMax16 || FEntryCount == kMax16) {
        return false;
    }
    // A file too large to hold in memory fails like any other; nothing is written before the
    // entry is complete, and the central directory grows in one step.
    try {
        TEntry entry;
        if (!PrepareEntry(fileName, FPassword, entry)) {
            return false;
        }
        // The central directory must start, and its size be given, within 32 bits.
        const std::uint64_t end =
            FOffset + kLocalHeaderSize + nameInZip.size() + entry.StoredSize();
        if (end > kMax32 ||
            FCentralDirectory.size() + kCentralHeaderSize + nameInZip.size() > kMax32) {
            return false;
        }
        const std::string header = LocalHeader(entry, nameInZip);
        const std::string central = CentralHeader(entry, nameInZip, FOffset);
        // A failed write leaves the offset where it was: the next entry or the central
        // directory overwrites what got through, and Close cuts off anything beyond.
        if (!WriteAt(FFile, FOffset, header) ||
            !WriteAt(FFile, FOffset + header.size(), entry.Data)) {
            return false;
        }
        FCentralDirectory += central;
        FOffset = end;
        ++FEntryCount;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool TZipWriter::Close() {
    if (FFile < 0) {
        return false;
    }
    std::string end;
    Put32(end, kEndRecordSignature);
    Put16(end, 0);  // this disk
    Put16(end, 0);  // disk where the central directory starts
    Put16(end, FEntryCount);
    Put16(end, FEntryCount);
    Put32(end, FCentralDirectory.size());
    Put32(end, FOffset);
    Put16(end, 0);  // comment length
    FCentralDirectory += end;
    const bool written =
        WriteAt(FFile, FOffset, FCentralDirectory) &&
        ftruncate(FFile, static_cast<off_t>(FOffset + FCentralDirectory.size())) == 0;
    const bool closed = close(FFile) == 0;
    FFile = -1;
    FCentralDirectory.clear();
    return written && closed;
}

}  // namespace zivovaduv
