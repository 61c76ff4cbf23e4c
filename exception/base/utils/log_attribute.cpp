#include "exception/base/utils/log_attribute.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace zivovaduv {

namespace {

constexpr const char* kAttribute = "user.zivovaduv.log";
constexpr char kIndexTag = 'I';
constexpr char kNoteTag = 'N';
constexpr std::size_t kMaxNumbers = 6;

// The attribute is its tag followed by decimal numbers, each after one blank.
bool ReadNumbers(int fd, char tag, std::int64_t* numbers, std::size_t count) noexcept {
    char text[160];
    // An attribute longer than the buffer makes fgetxattr fail, which is read here as no
    // attribute.
    const ssize_t length = fgetxattr(fd, kAttribute, text, sizeof text);
    if (length < 1 || text[0] != tag) {
        return false;
    }
    const char* at = text + 1;
    const char* end = text + length;
    for (std::size_t i = 0; i < count; ++i) {
        // Each number must follow exactly one blank, and the text must end after the last one,
        // e.g. "N 100 140 40". Extra numbers, a sign or a trailing blank reject the whole
        // attribute.
        if (at == end || *at != ' ') {
            return false;
        }
        const auto [next, error] = std::from_chars(at + 1, end, numbers[i]);
        if (error != std::errc() || numbers[i] < 0) {
            return false;
        }
        at = next;
    }
    return at == end;
}

bool WriteNumbers(int fd, char tag, const std::int64_t* numbers, std::size_t count) noexcept {
    char text[160];
    char* at = text;
    *at++ = tag;
    // At most six numbers fit: the tag plus six blanks and six 20-character values is 127 bytes,
    // within the buffer.
    for (std::size_t i = 0; i < count && i < kMaxNumbers; ++i) {
        *at++ = ' ';
        at = std::to_chars(at, text + sizeof text, numbers[i]).ptr;
    }
    // Flags 0 create the attribute or replace the one already there.
    return fsetxattr(fd, kAttribute, text, static_cast<std::size_t>(at - text), 0) == 0;
}

std::int64_t FileSize(int fd) noexcept {
    struct stat status {};
    // Gives -1 when fstat fails, and no note's Kept, which is never negative, is at most -1.
    return fstat(fd, &status) == 0 ? status.st_size : -1;
}

// Copies the flipped bytes back in their own form.
bool CopyWithin(int fd, std::int64_t from, std::int64_t to, std::int64_t size) noexcept {
    char buffer[4096];
    while (size > 0) {
        const auto chunk = static_cast<std::size_t>(
            size < static_cast<std::int64_t>(sizeof buffer) ? size : sizeof buffer);
        const ssize_t got = pread(fd, buffer, chunk, from);
        // An interrupted read is retried at the same offset.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read of 0 bytes means the source runs past the end of the file; the copy fails instead
        // of looping.
        if (got <= 0) {
            return false;
        }
        // Stored bytes are flipped, and flipping again before the write restores them.
        FlipLogBytes(buffer, static_cast<std::size_t>(got));
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                pwrite(fd, buffer + done, static_cast<std::size_t>(got - done), to + done);
            if (put < 0 && errno == EINTR) {
                continue;
            }
            if (put <= 0) {
                return false;
            }
            done += put;
        }
        from += got;
        to += got;
        size -= got;
    }
    return true;
}

}  // namespace

void FlipLogBytes(char* bytes, std::size_t size) noexcept {
    for (std::size_t i = 0; i < size; ++i) {
        // Flipping the top bit twice gives back the byte, e.g. 0x41 becomes 0xC1 and then 0x41
        // again.
        bytes[i] = static_cast<char>(bytes[i] ^ 0x80);
    }
}

bool ReadLogIndex(int fd, TLogIndex& index) noexcept {
    std::int64_t numbers[kMaxNumbers];
    if (!ReadNumbers(fd, kIndexTag, numbers, kMaxNumbers)) {
        return false;
    }
    // The order of the fields matches the order WriteLogIndex writes them in.
    index = {numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
    return true;
}

bool WriteLogIndex(int fd, const TLogIndex& index) noexcept {
    const std::int64_t numbers[] = {index.Size,  index.Seconds,  index.Nanoseconds,
                                    index.Count, index.LastItem, index.Change};
    return WriteNumbers(fd, kIndexTag, numbers, kMaxNumbers);
}

bool ReadLogChangeNote(int fd, TLogChangeNote& note) noexcept {
    std::int64_t numbers[3];
    if (!ReadNumbers(fd, kNoteTag, numbers, 3)) {
        return false;
    }
    note = {numbers[0], numbers[1], numbers[2]};
    // A note whose bytes the file does not hold is not about this file's content (someone
    // wrote the file over since): the file is the log.
    const std::int64_t size = FileSize(fd);
    // Example: Kept 100, Moved 40 and MovedFrom 140 need a file of at least 180 bytes. The stored
    // bytes may not overlap the kept bytes or their destination from 100 to 140.
    return note.Kept <= size && (note.Moved == 0 || (note.MovedFrom >= note.Kept + note.Moved &&
                                                     note.MovedFrom + note.Moved <= size));
}

bool WriteLogChangeNote(int fd, const TLogChangeNote& note) noexcept {
    const std::int64_t numbers[] = {note.Kept, note.MovedFrom, note.Moved};
    return WriteNumbers(fd, kNoteTag, numbers, 3);
}

void ForgetLogAttribute(int fd) noexcept {
    // Failure is ignored; an attribute that stays behind is checked again by the next reader.
    fremovexattr(fd, kAttribute);
}

// Raw attribute text for display; empty when the attribute is absent or longer than the buffer.
std::string LogAttributeText(int fd) {
    char text[160];
    const ssize_t length = fgetxattr(fd, kAttribute, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

// Returns true when there is nothing to undo. Returns false only when an undo started and a step
// failed, leaving a note the next call can follow.
bool UndoUnfinishedLogChange(int fd) noexcept {
    TLogChangeNote note;
    if (!ReadLogChangeNote(fd, note)) {
        char tag = 0;
        if (fgetxattr(fd, kAttribute, &tag, 1) >= 1 && tag == kNoteTag) {
            ForgetLogAttribute(fd);  // a note about another content
        }
        return true;
    }
    // The moved bytes go back first and the note then says the log is what the file starts
    // with: a holder that dies meanwhile leaves a note the next one can still follow. Writes
    // at a place need the file open for other than appending.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || ((flags & O_APPEND) != 0 && fcntl(fd, F_SETFL, flags & ~O_APPEND) != 0)) {
        return false;
    }
    // The final length of the log: the kept bytes plus the moved bytes placed right after them.
    const std::int64_t length = note.Kept + note.Moved;
    const bool movedBack =
        note.Moved == 0 || (CopyWithin(fd, note.MovedFrom, note.Kept, note.Moved) &&
                            fsync(fd) == 0 && WriteLogChangeNote(fd, {length, 0, 0}));
    // The original flags are restored whether the copy succeeded or not.
    fcntl(fd, F_SETFL, flags);
    if (!movedBack) {
        return false;
    }
    if (ftruncate(fd, length) != 0 || fsync(fd) != 0) {
        return false;
    }
    // Removed only after the truncation is synced. A crash before this point leaves the note
    // {length, 0, 0}, and the next holder only truncates again.
    ForgetLogAttribute(fd);
    return true;
}

}  // namespace zivovaduv
