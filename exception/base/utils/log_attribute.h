#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A log file's extended attribute. After a save it holds the log's index: the file's size and
// time of change when it was written, its number of items and where its last item starts, so
// that the next report goes at its end without the items before being read, and the number of
// the change, one more at each, so that a reader can tell whether the file changed while it
// read. While the end of the log is changed in place it holds the note of that change instead:
// until the change is whole the log is the first Kept bytes of the file followed by the Moved
// bytes at MovedFrom (the item the change replaces, copied beyond the file's end, flipped). A
// writer that dies leaves the note; the next holder of the log's lock puts the log back by it,
// and readers read by it.
namespace zivovaduv {

struct TLogIndex {
    std::int64_t Size = 0;
    std::int64_t Seconds = 0;
    std::int64_t Nanoseconds = 0;
    std::int64_t Count = 0;
    std::int64_t LastItem = 0;
    std::int64_t Change = 0;
};

struct TLogChangeNote {
    std::int64_t Kept = 0;
    std::int64_t MovedFrom = 0;
    std::int64_t Moved = 0;
};

// False when the file has no index (or no attributes).
bool ReadLogIndex(int fd, TLogIndex& index) noexcept;
// False when the file system keeps no attributes.
bool WriteLogIndex(int fd, const TLogIndex& index) noexcept;

// False when the file has no note of an unfinished change that fits it.
bool ReadLogChangeNote(int fd, TLogChangeNote& note) noexcept;
bool WriteLogChangeNote(int fd, const TLogChangeNote& note) noexcept;
// Drops the index or note.
void ForgetLogAttribute(int fd) noexcept;
// The attribute as it stands (empty when there is none), to tell whether it changed.
std::string LogAttributeText(int fd);

// The moved bytes are kept with the top bit of each flipped, both ways: a program that reads
// the file as it is finds no item in them (no line break or table is left), only text it
// skips.
void FlipLogBytes(char* bytes, std::size_t size) noexcept;

// Puts back the log that an unfinished change left, by its note, and drops the note; true
// when there was nothing to undo. Call it holding the log's lock. Safe on the signal path.
bool UndoUnfinishedLogChange(int fd) noexcept;

}  // namespace zivovaduv
