#pragma once

#include <string>
#include <string_view>

// Holds a log file locked while it is read, changed and written back, so that several
// programs logging at once never lose each other's items. A new content goes to a temporary
// file beside the log that replaces it by a rename: a crash while saving leaves the old file
// whole. A waiting process notices that the name now stands for the new file and locks that.
// Readers need no lock: the file they open is complete. Only where the folder takes no new
// file is the log written over in place, under its lock.
namespace zivovaduv {

// The whole content of a log file; empty when it is missing. Raises EZivovaDuvError when it
// exists but cannot be read.
std::string ReadLogFile(const std::string& fileName);

// Removes the copies that processes which died while saving (killed, the machine switched
// off) left beside the log FileName: each holds the whole log, patients' names included, and
// would stay for ever. The log itself is whole: the copy never took its name.
void RemoveDeadSaversCopies(const std::string& fileName);

class TLogFileLock {
  public:
    TLogFileLock() = default;
    ~TLogFileLock() { Release(); }
    TLogFileLock(const TLogFileLock&) = delete;
    TLogFileLock& operator=(const TLogFileLock&) = delete;

    // Opens the file, creating it when missing, and locks it. Raises EZivovaDuvError when
    // the file cannot be opened or stays locked by another holder past the time limit.
    void Acquire(const std::string& fileName);
    void Release() noexcept;
    bool Held() const { return fd_ >= 0; }

    // The whole file as it is now.
    std::string ReadAll() const;
    // Raises EZivovaDuvError when the new file cannot be written.
    void Replace(std::string_view data);

  private:
    void ReplaceInPlace(std::string_view data);

    int fd_ = -1;
    std::string fileName_;
};

}  // namespace zivovaduv
