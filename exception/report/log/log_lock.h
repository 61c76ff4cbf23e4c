#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "exception/base/utils/log_attribute.h"

// Holds a log file locked while it is read, changed and written back, so that several
// programs logging at once never lose each other's items. A new content goes to a temporary
// file beside the log that replaces it by a rename: a crash while saving leaves the old file
// whole. A waiting process notices that the name now stands for the new file and locks that.
// A change at the log's end alone (a report added, the last one replaced) is made in place
// instead, under a note that tells what the log is until the change is whole (see
// log_attribute.h): a long log is not copied for every report. Readers take no lock: they read
// again while the attribute changes under them, and read a dead writer's log by its note. Only
// where the folder takes no new file is the whole log written over in place, under its lock.
namespace zivovaduv {

// The whole content of a log file; empty when it is missing. Raises EZivovaDuvError when it
// exists but cannot be read, or keeps changing past the time limit.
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
    // The index the library wrote at its last change of the file, when the file is still as
    // that change left it.
    std::optional<TLogIndex> Index() const;
    // Size bytes from Offset, fewer where the file ends before.
    std::string ReadRange(std::int64_t offset, std::int64_t size) const;

    // Writes Data as the whole new file; Items, when given, is its number of items and where
    // its last one starts, kept as its index. Raises EZivovaDuvError when the new file cannot
    // be written.
    void Replace(std::string_view data, std::optional<TLogIndex> items);
    // Puts NewEnd in place of the file's end from From on (OldEnd, as Index says it stands);
    // the file then has Items's number of items, its last at Items's place. False, with
    // nothing changed, when the file system keeps no note of the change. Raises
    // EZivovaDuvError when it cannot be written; the file is then as it was.
    bool ChangeEnd(const TLogIndex& index, std::int64_t from, std::string_view oldEnd,
                   std::string_view newEnd, const TLogIndex& items);

  private:
    void ReplaceInPlace(std::string_view data, std::optional<TLogIndex> items);
    void KeepIndex(int fd, std::optional<TLogIndex> items) const;
    void NoteNextChange();

    int fd_ = -1;
    std::string fileName_;
    // The number the index of the file's next content takes.
    std::int64_t NextChange_ = 1;
};

}  // namespace zivovaduv
