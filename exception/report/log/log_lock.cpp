#include "exception/report/log/log_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
        std::string data = ReadAllFrom(fd, fileName);
        close(fd);
        return data;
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
    const auto deadline = std::chrono::steady_clock::now() + kLockTimeLimit;
    for (;;) {
        // Reports name patients: a new log is for its owner's eyes; one that exists keeps the
        // mode its site gave it.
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
            fd_ = fd;
            // A log name that is a link keeps standing for the file it points at: the new
            // content replaces that file, not the link.
            fileName_ = RealPath(fileName.c_str());
            return;
        }
        // Another process replaced the file while this one waited: lock the new one.
        close(fd);
    }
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

void TLogFileLock::ReplaceInPlace(std::string_view data) {
    if (lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(fd_, data) ||
        ftruncate(fd_, static_cast<off_t>(data.size())) != 0 || fsync(fd_) != 0) {
        Fail("Cannot write the log file", fileName_);
    }
}

void TLogFileLock::Replace(std::string_view data) {
    const std::string temporary = SaversCopy(fileName_, getpid());
    const int fd = open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) {
        // A folder where no file may be made (a shared one that holds a log its users may
        // write) still takes the report: the log is written over where it is, under its lock.
        ReplaceInPlace(data);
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
    if (flock(fd, LOCK_EX) != 0 || !WriteAll(fd, data) || fsync(fd) != 0 ||
        rename(temporary.c_str(), fileName_.c_str()) != 0) {
        const int error = errno;
        close(fd);
        unlink(temporary.c_str());
        errno = error;
        Fail("Cannot write the log file", fileName_);
    }
    Release();
    fd_ = fd;
}

}  // namespace zivovaduv
