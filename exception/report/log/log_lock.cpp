#include "exception/report/log/log_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "exception/base/errors.h"
#include "exception/base/utils/paths.h"

namespace zivovaduv {

namespace {

// Writing a log takes milliseconds; a holder this slow is stuck, and the report must not
// wait for it for ever.
constexpr auto kLockTimeLimit = std::chrono::seconds(10);
constexpr auto kLockPoll = std::chrono::milliseconds(5);

// The copy a saving process writes beside the log before it takes the log's name.
std::string SaversCopy(const std::string& fileName, pid_t pid) {
    return fileName + "." + std::to_string(pid) + ".tmp";
}

[[noreturn]] void Fail(std::string_view what, const std::string& fileName) {
    throw EZivovaDuvError(std::string(what) + " \"" + fileName + "\": " + std::strerror(errno));
}

bool SameFile(int fd, const std::string& fileName) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && stat(fileName.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool PWriteAll(int fd, std::string_view data, std::int64_t offset) {
    while (!data.empty()) {
        const ssize_t written = pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
        offset += written;
    }
    return true;
}

std::string ReadAllFrom(int fd, const std::string& fileName) {
    std::string data;
    char buffer[65536];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail("Cannot read the log file", fileName);
        }
        if (got == 0) {
            return data;
        }
        data.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
}

std::string ReadRangeFrom(int fd, const std::string& fileName, std::int64_t offset,
                          std::int64_t size) {
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = pread(fd, data.data() + done, data.size() - done,
                                  static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail("Cannot read the log file", fileName);
        }
        if (got == 0) {
            data.resize(done);  // cut meanwhile: the caller reads again
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return data;
}

// Opens the file, creating it when missing, and locks it within the time limit. Reports name
// patients: a new log is for its owner's eyes; one that exists keeps the mode its site gave it.
int OpenLocked(const std::string& fileName) {
    const auto deadline = std::chrono::steady_clock::now() + kLockTimeLimit;
    for (;;) {
        const int fd = open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            Fail("Cannot open the log file", fileName);
        }
        bool locked = false;
        while (!(locked = flock(fd, LOCK_EX | LOCK_NB) == 0) &&
               (errno == EWOULDBLOCK || errno == EINTR) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kLockPoll);
        }
        if (!locked) {
            close(fd);
            errno = EWOULDBLOCK;
            Fail("Timed out waiting for the lock of the log file", fileName);
        }
        if (SameFile(fd, fileName)) {
            return fd;
        }
        // Another process replaced the file while this one waited: lock the new one.
        close(fd);
    }
}

}  // namespace

std::string ReadLogFile(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return {};
        }
        Fail("Cannot open the log file", fileName);
    }
    try {
        // Readers take no lock. A change made in place changes the attribute first and last:
        // what was read under the same attribute is one whole log.
        const auto deadline = std::chrono::steady_clock::now() + kLockTimeLimit;
        for (;;) {
            const std::string before = LogAttributeText(fd);
            std::string data;
            if (TLogChangeNote note; ReadLogChangeNote(fd, note)) {
                // A writer is changing the log's end, or died doing it.
                std::string moved = ReadRangeFrom(fd, fileName, note.MovedFrom, note.Moved);
                FlipLogBytes(moved.data(), moved.size());
                data = ReadRangeFrom(fd, fileName, 0, note.Kept) + moved;
            } else {
                data = ReadAllFrom(fd, fileName);
            }
            if (LogAttributeText(fd) == before) {
                close(fd);
                return data;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                errno = EWOULDBLOCK;
                Fail("Timed out waiting for a change of the log file", fileName);
            }
            std::this_thread::sleep_for(kLockPoll);
        }
    } catch (...) {
        close(fd);
        throw;
    }
}

void RemoveDeadSaversCopies(const std::string& fileName) {
    const std::string real = RealPath(fileName.c_str());
    const std::string prefix = ExtractFileName(real) + ".";
    constexpr std::string_view kSuffix = ".tmp";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ExtractFilePath(real), error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(kSuffix)) {
            continue;
        }
        const std::string_view digits = std::string_view(name).substr(
            prefix.size(), name.size() - prefix.size() - kSuffix.size());
        pid_t pid = 0;
        const auto [end, failed] =
            std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        if (failed != std::errc() || end != digits.data() + digits.size() || pid <= 0 ||
            SaversCopy(real, pid) != entry.path().string()) {
            continue;
        }
        if (kill(pid, 0) != 0 && errno == ESRCH) {
            std::filesystem::remove(entry.path(), error);
        }
    }
}

void TLogFileLock::Acquire(const std::string& fileName) {
    Release();
    fileName_ = fileName;
    const int fd = OpenLocked(fileName);
    if (!UndoUnfinishedLogChange(fd)) {
        close(fd);
        Fail("Cannot put back the log file", fileName);
    }
    fd_ = fd;
    // A log name that is a link keeps standing for the file it points at: the new content
    // replaces that file, not the link.
    fileName_ = RealPath(fileName.c_str());
}

void TLogFileLock::Release() noexcept {
    if (fd_ >= 0) {
        close(fd_);  // closing drops the lock
        fd_ = -1;
    }
}

std::string TLogFileLock::ReadAll() const {
    return ReadAllFrom(fd_, fileName_);
}

void TLogFileLock::NoteNextChange() {
    TLogIndex index;
    NextChange_ = fd_ >= 0 && ReadLogIndex(fd_, index) ? index.Change + 1 : 1;
}

std::optional<TLogIndex> TLogFileLock::Index() const {
    TLogIndex index;
    struct stat status {};
    if (!ReadLogIndex(fd_, index) || fstat(fd_, &status) != 0 || index.Size != status.st_size ||
        index.Seconds != status.st_mtim.tv_sec || index.Nanoseconds != status.st_mtim.tv_nsec) {
        return std::nullopt;
    }
    return index;
}

std::string TLogFileLock::ReadRange(std::int64_t offset, std::int64_t size) const {
    return ReadRangeFrom(fd_, fileName_, offset, size);
}

void TLogFileLock::KeepIndex(int fd, std::optional<TLogIndex> items) const {
    struct stat status {};
    if (items && fstat(fd, &status) == 0) {
        items->Change = NextChange_;
        items->Size = status.st_size;
        items->Seconds = status.st_mtim.tv_sec;
        items->Nanoseconds = status.st_mtim.tv_nsec;
        if (WriteLogIndex(fd, *items)) {
            return;
        }
    }
    ForgetLogAttribute(fd);
}

void TLogFileLock::ReplaceInPlace(std::string_view data, std::optional<TLogIndex> items) {
    NoteNextChange();
    ForgetLogAttribute(fd_);
    if (lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(fd_, data) ||
        ftruncate(fd_, static_cast<off_t>(data.size())) != 0 || fsync(fd_) != 0) {
        Fail("Cannot write the log file", fileName_);
    }
    KeepIndex(fd_, items);
}

void TLogFileLock::Replace(std::string_view data, std::optional<TLogIndex> items) {
    NoteNextChange();
    const std::string temporary = SaversCopy(fileName_, getpid());
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // A folder where no file may be made (a shared one that holds a log its users may
        // write) still takes the report: the log is written over where it is, under its lock.
        ReplaceInPlace(data, items);
        return;
    }
    if (fd < 0) {
        Fail("Cannot create", temporary);
    }
    // The new file keeps who may read and write the log: a site that keeps its reports (which
    // name patients) from other users, or shares one log among a group, stays so.
    struct stat held {};
    if (fd_ >= 0 && fstat(fd_, &held) == 0) {
        [[maybe_unused]] const int group = fchown(fd, static_cast<uid_t>(-1), held.st_gid);
        fchmod(fd, held.st_mode & 07777);
    }
    // Locked before it takes the log's name, so a process that opens it meanwhile waits.
    bool written = flock(fd, LOCK_EX) == 0 && WriteAll(fd, data) && fsync(fd) == 0;
    if (written) {
        KeepIndex(fd, items);
        written = rename(temporary.c_str(), fileName_.c_str()) == 0;
    }
    if (!written) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        Fail("Cannot write the log file", fileName_);
    }
    Release();
    fd_ = fd;
}

bool TLogFileLock::ChangeEnd(const TLogIndex& index, std::int64_t from, std::string_view oldEnd,
                             std::string_view newEnd, const TLogIndex& items) {
    const auto newSize = from + static_cast<std::int64_t>(newEnd.size());
    // The replaced end is copied beyond both the file's end and the new one, so that neither
    // the new end nor putting the old one back writes over it.
    const std::int64_t movedFrom = std::max(index.Size, newSize);
    const auto moved = static_cast<std::int64_t>(oldEnd.size());
    std::string flipped(oldEnd);
    FlipLogBytes(flipped.data(), flipped.size());
    // Bytes that would still read as an item where the file is read as it stands.
    if (flipped.find("-\r\n|") != std::string::npos) {
        return false;
    }
    NextChange_ = index.Change + 1;
    if (!WriteLogChangeNote(fd_, {index.Size, 0, 0})) {
        return false;
    }
    // The copy and its note reach the disk together, before the replaced end is written over.
    if (moved > 0 && (!PWriteAll(fd_, flipped, movedFrom) ||
                      !WriteLogChangeNote(fd_, {from, movedFrom, moved}) || fsync(fd_) != 0)) {
        const int error = errno;
        UndoUnfinishedLogChange(fd_);
        errno = error;
        Fail("Cannot write the log file", fileName_);
    }
    // What is left of a longer replaced end goes blank in the same write, so that a program
    // that reads the file as it stands finds the new item last, not the old one's rest.
    std::string written(newEnd);
    written.resize(static_cast<std::size_t>(std::max(index.Size, newSize) - from), ' ');
    // Until the note says the new log is the file's start, a crash leaves the old log.
    if (!PWriteAll(fd_, written, from) || fsync(fd_) != 0 ||
        !WriteLogChangeNote(fd_, {newSize, 0, 0})) {
        const int error = errno;
        UndoUnfinishedLogChange(fd_);
        errno = error;
        Fail("Cannot write the log file", fileName_);
    }
    // The new log is whole; the copy beyond it goes, and the note with it (or with the next
    // holder of the lock).
    if (ftruncate(fd_, newSize) == 0) {
        KeepIndex(fd_, items);
    }
    return true;
}

}  // namespace zivovaduv
