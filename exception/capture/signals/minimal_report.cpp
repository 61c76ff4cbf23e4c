#include "exception/capture/signals/minimal_report.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "exception/base/utils/descriptor_reserve.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/log_attribute.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/capture/signals/raw_stack.h"
#include "exception/capture/signals/signal_safe_text.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kCrLf = "\r\n";
// A log item ends in three line breaks and one more separates it from the next.
constexpr std::string_view kItemEnd = "\r\n\r\n\r\n\r\n";
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kCaptionSize = 128;
constexpr std::size_t kMessageSize = 1024;
constexpr std::size_t kReportSize = 32 * 1024;
constexpr long kLockPollNs = 5'000'000;
constexpr int kLockPolls = 400;  // two seconds
constexpr std::size_t kAddressDigits = 16;

// A text of fixed room, filled at start and read on the signal path.
template <std::size_t Size>
struct TFixed {
    char Text[Size] = {};
    std::size_t Length = 0;

    void Set(std::string_view text) {
        Length = text.size() < Size - 1 ? text.size() : Size - 1;
        std::memcpy(Text, text.data(), Length);
        Text[Length] = '\0';
    }
    std::string_view View() const { return {Text, Length}; }
    const char* CString() const { return Text; }
};

// A file of the library's data found as the library's file rule finds it: where its name
// says when that folder exists, else in the library's data folder (made when missing), else
// beside the program.
struct TDataFile {
    TFixed<kPathSize> Given;
    TFixed<kPathSize> GivenFolder;
    TFixed<kPathSize> InDataFolder;
    TFixed<kPathSize> InProgramFolder;
};

struct TSetup {
    std::atomic<bool> Ready{false};
    TDataFile Log;
    TDataFile InternalLog;
    TFixed<kPathSize> DataFolder;
    TFixed<kCaptionSize> Exception, Date, Address, Module, Type, Message, Note, CallStack,
        ExceptionThread, ThreadID, Priority, Class, MainThread, OSName;
    TFixed<kCaptionSize> Columns[6];
};

TSetup setup;

enum THeldState : int { kEmpty, kFilling, kHeld, kWriting, kWritten };

// What the held report says, kept until it is written: its note tells when and why it was
// written, which only the writer knows.
struct THeld {
    std::atomic<int> State{kEmpty};
    char Text[kReportSize];
    std::size_t Length = 0;
    TFixed<kCaptionSize> ClassName;
    TFixed<kMessageSize> Message;
    std::uintptr_t Address = 0;
    pid_t ThreadID = 0;
    TFixed<kCaptionSize> ThreadPriority;  // empty while unknown
    TFixed<kCaptionSize> ThreadClass;
    bool MainThread = false;
    std::uintptr_t Stack[kRawStackFrames + 1] = {};
    std::size_t StackCount = 0;
    long long HeldAt = 0;  // seconds since 1970
};

THeld held;

// Minimal reports in the log that their full reports have not yet replaced, by the thread
// each is about: two errors at once (a handled error's report under way when another thread
// faults) each replace their own.
enum TWrittenState : int { kFree, kTaking, kFilled };

struct TWritten {
    std::atomic<int> State{kFree};
    char Text[kReportSize];
    std::size_t Length = 0;
    pid_t ThreadID = 0;
};

TWritten written[4];

void KeepWritten(std::string_view text, pid_t thread) noexcept {
    for (TWritten& slot : written) {
        int state = kFree;
        if (slot.State.compare_exchange_strong(state, kTaking)) {
            std::memcpy(slot.Text, text.data(), text.size());
            slot.Length = text.size();
            slot.ThreadID = thread;
            slot.State.store(kFilled);
            return;
        }
    }
}

// Gives the slot of Thread's written report (every slot for thread 0) to Use, and frees it.
template <typename TUse>
void TakeWritten(pid_t thread, TUse&& use) {
    for (TWritten& slot : written) {
        int state = kFilled;
        if ((thread == 0 || slot.ThreadID == thread) &&
            slot.State.compare_exchange_strong(state, kTaking)) {
            use(slot);
            slot.State.store(kFree);
        }
    }
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void PrepareDataFile(TDataFile& file, const std::string& fileName,
                     const TMinimalReportSetup& from) {
    const std::string_view name = BaseName(fileName);
    file.Given.Set(fileName);
    file.GivenFolder.Set(std::string_view(fileName).substr(0, fileName.size() - name.size()));
    file.InDataFolder.Set(from.DataFolder.empty() ? std::string()
                                                  : from.DataFolder + std::string(name));
    file.InProgramFolder.Set(from.ProgramFolder.empty() ? std::string()
                                                        : from.ProgramFolder + std::string(name));
}

void Pause() noexcept {
    const timespec pause{0, kLockPollNs};
    nanosleep(&pause, nullptr);
}

bool IsFolder(const char* path) noexcept {
    struct stat status {};
    return path[0] != '\0' && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// mkdir -p of the data folder.
void MakeDataFolder() noexcept {
    char path[kPathSize];
    const std::size_t length = setup.DataFolder.Length;
    std::memcpy(path, setup.DataFolder.Text, length + 1);
    for (std::size_t i = 1; i <= length; ++i) {
        if (i == length || path[i] == '/') {
            const char kept = path[i];
            path[i] = '\0';
            mkdir(path, 0755);
            path[i] = kept;
        }
    }
}

// Open for reading too: the end of the file is looked at before anything is appended. A new
// file is its owner's alone, as the reports it holds name patients.
int OpenForAppend(const char* path) noexcept {
    if (path[0] == '\0') {
        return -1;
    }
    const int fd = open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) {
        return fd;
    }
    // The program has spent its descriptors: the library's reserve is for this.
    ReleaseDescriptors();
    return open(path, O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
}

// Opens the file for appending where the file rule finds it; Path tells which name it has.
int OpenDataFile(const TDataFile& file, const char*& path) noexcept {
    if (file.GivenFolder.Length > 0 && IsFolder(file.GivenFolder.CString())) {
        path = file.Given.CString();
        if (const int fd = OpenForAppend(path); fd >= 0) {
            return fd;
        }
    }
    MakeDataFolder();
    path = file.InDataFolder.CString();
    if (const int fd = OpenForAppend(path); fd >= 0) {
        return fd;
    }
    path = file.InProgramFolder.CString();
    return OpenForAppend(path);
}

// The name still stands for the open file: no writer has put a new file in its place.
bool SameFile(int fd, const char* path) noexcept {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

bool WriteAll(int fd, std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// True when the file is empty or ends with End.
bool EndsWith(int fd, std::string_view end) noexcept {
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_size == 0) {
        return true;
    }
    char tail[kItemEnd.size()];
    const auto size = static_cast<off_t>(end.size());
    return end.size() <= sizeof tail && status.st_size >= size &&
           pread(fd, tail, end.size(), status.st_size - size) == size &&
           std::memcmp(tail, end.data(), end.size()) == 0;
}

// Appends Text under the file's lock, as the log's other writers take it; a holder that keeps
// it too long is not waited for. A writer that replaced the file meanwhile is followed to the
// new one. A file that does not end with Boundary (a log cut off in the middle of an item)
// gets it first, so that Text does not become the tail of what was there.
bool AppendToDataFile(const TDataFile& file, std::string_view text,
                      std::string_view boundary = {}) noexcept {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const char* path = nullptr;
        const int fd = OpenDataFile(file, path);
        if (fd < 0) {
            return false;
        }
        int polls = 0;
        while (flock(fd, LOCK_EX | LOCK_NB) != 0 && polls++ < kLockPolls) {
            Pause();
        }
        if (polls <= kLockPolls && !SameFile(fd, path)) {
            close(fd);
            continue;
        }
        // A log writer that died in the middle of a change left the log to be put back: the
        // report goes after the log, not after the half-made change.
        if (polls <= kLockPolls) {
            UndoUnfinishedLogChange(fd);
        }
        const bool written =
            (EndsWith(fd, boundary) || WriteAll(fd, boundary)) && WriteAll(fd, text);
        close(fd);
        return written;
    }
    return false;
}

long long Now() noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// A time as the report's mail-style date, in universal time: no time-zone lookup on this path.
void AddDate(TSignalSafeText& text, long long seconds) noexcept {
    static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    long long days = seconds / 86400;
    const long long inDay = seconds % 86400;
    const char* weekday = kDays[days % 7];
    // Civil date from days since 1970-01-01.
    days += 719468;
    const long long era = days / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    const auto two = [&text](long long value) {
        if (value < 10) {
            text.Add("0");
        }
        text.Decimal(value);
    };
    text.AddText(weekday).Add(", ");
    two(day);
    text.Add(" ").AddText(kMonths[month - 1]).Add(" ").Decimal(year).Add(" ");
    two(inDay / 3600);
    text.Add(":");
    two(inDay / 60 % 60);
    text.Add(":");
    two(inDay % 60);
    text.Add(" +0000");
}

// A value on one line of the log.
void AddOneLine(TSignalSafeText& text, std::string_view value) noexcept {
    for (const char c : value) {
        text.Add(c == '\r' || c == '\n' ? std::string_view(" ") : std::string_view(&c, 1));
    }
}

struct TField {
    const char* Key;
    std::string_view Caption;
};

std::size_t LabelWidth(const TField* fields, std::size_t count) noexcept {
    std::size_t width = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = 3 + std::strlen(fields[i].Key) + fields[i].Caption.size();
        width = length > width ? length : width;
    }
    return width;
}

void AddField(TSignalSafeText& text, const TField& field, std::size_t width) noexcept {
    const std::size_t start = text.Size();
    text.Add("  ").AddText(field.Key).Add(" ").Add(field.Caption).PadTo(start, width).Add(": ");
}

void AddRule(TSignalSafeText& text, std::size_t length) noexcept {
    for (std::size_t i = 0; i < length; ++i) {
        text.Add("-");
    }
    text.Add(kCrLf);
}

void AddCell(TSignalSafeText& text, std::string_view cell, std::size_t width) noexcept {
    const std::size_t start = text.Size();
    text.Add(cell).PadTo(start, width).Add("|");
}

void AddOffset(TSignalSafeText& text, std::uintptr_t address) noexcept {
    TRawModule module;
    if (FindCodeModule(address, module)) {
        text.Add("+").Hex(address - module.Base, 8);
    }
}

std::string_view ModuleName(std::uintptr_t address) noexcept {
    TRawModule module;
    return FindCodeModule(address, module) ? BaseName(module.Name) : std::string_view();
}

void AddCallStack(TSignalSafeText& text, const THeld& data) noexcept {
    std::size_t widths[6];
    for (int i = 0; i < 6; ++i) {
        widths[i] = setup.Columns[i].Length;
    }
    widths[0] = widths[0] > kAddressDigits ? widths[0] : kAddressDigits;
    widths[4] = widths[4] > 9 ? widths[4] : 9;
    for (std::size_t i = 0; i < data.StackCount; ++i) {
        const std::size_t length = ModuleName(data.Stack[i]).size();
        widths[1] = length > widths[1] ? length : widths[1];
    }
    // The thread's heading, as wide as it needs: the table widens to it.
    char headingText[4 * kCaptionSize + 64];
    TSignalSafeText heading(headingText, sizeof headingText);
    heading.Add("*").Add(setup.ExceptionThread.View()).Add(": ").Add(setup.ThreadID.View());
    heading.Add("=").Decimal(data.ThreadID).Add("; ").Add(setup.Priority.View()).Add("=");
    heading.Add(data.ThreadPriority.Length > 0 ? data.ThreadPriority.View() : "??").Add("; ");
    heading.Add(setup.Class.View()).Add("=").Add(data.ThreadClass.View());
    if (data.MainThread) {
        heading.Add("; [").Add(setup.MainThread.View()).Add("]");
    }
    std::size_t total = 0;
    for (const std::size_t width : widths) {
        total += width;
    }
    if (heading.Size() > total + 5) {
        widths[5] += heading.Size() - total - 5;
        total = heading.Size() - 5;
    }
    text.Add(setup.CallStack.View()).Add(":").Add(kCrLf);
    AddRule(text, total + 7);
    text.Add("|");
    for (int i = 0; i < 6; ++i) {
        AddCell(text, setup.Columns[i].View(), widths[i]);
    }
    text.Add(kCrLf);
    AddRule(text, total + 7);
    const std::size_t inner = total + 5;
    text.Add("|");
    const std::size_t start = text.Size();
    text.Add(heading.View()).PadTo(start, inner).Add("|").Add(kCrLf);
    text.Add("|");
    for (std::size_t i = 0; i < inner; ++i) {
        text.Add("-");
    }
    text.Add("|").Add(kCrLf);
    for (std::size_t i = 0; i < data.StackCount; ++i) {
        const std::uintptr_t address = data.Stack[i];
        char offset[24];
        TSignalSafeText offsetText(offset, sizeof offset);
        AddOffset(offsetText, address);
        char hex[20];
        TSignalSafeText hexText(hex, sizeof hex);
        hexText.Hex(address, kAddressDigits);
        text.Add("|");
        AddCell(text, hexText.View(), widths[0]);
        AddCell(text, ModuleName(address), widths[1]);
        AddCell(text, "", widths[2]);
        AddCell(text, "", widths[3]);
        AddCell(text, offsetText.View(), widths[4]);
        AddCell(text, "", widths[5]);
        text.Add(kCrLf);
    }
    AddRule(text, total + 7);
}

void AddNote(TSignalSafeText& text, TMinimalReason reason) noexcept {
    text.Add("Minimal report, ");
    if (reason == TMinimalReason::ErrorHappened) {
        text.Add("written when the error happened; the full report did not follow.");
        return;
    }
    text.Add("written ");
    AddDate(text, Now());
    switch (reason) {
        case TMinimalReason::ProgramEnded:
            text.Add(", when the program ended before the full report was done.");
            break;
        case TMinimalReason::LogFull:
            text.Add(", when the log could not take the full report.");
            break;
        default:
            text.Add(", when the library failed making the full report.");
            break;
    }
}

void FormatReport(TSignalSafeText& text, const THeld& data, TMinimalReason reason) noexcept {
    const TField fields[] = {{"2.1", setup.Date.View()},    {"2.2", setup.Address.View()},
                             {"2.3", setup.Module.View()},  {"2.5", setup.Type.View()},
                             {"2.6", setup.Message.View()}, {"2.10", setup.Note.View()}};
    const std::size_t width = LabelWidth(fields, std::size(fields));
    // The first line names the report's format, as in every report: the log's readers go by it.
    text.Add("ZivovaDuv ").Add(kZivovaDuvVersion).Add(kCrLf).Add(kCrLf);
    text.Add(setup.Exception.View()).Add(":").Add(kCrLf);
    AddRule(text, width + 2 + kAddressDigits);
    char hex[20];
    TSignalSafeText address(hex, sizeof hex);
    address.Hex(data.Address, kAddressDigits);
    AddField(text, fields[0], width);
    AddDate(text, data.HeldAt);
    text.Add(kCrLf);
    AddField(text, fields[1], width);
    text.Add(address.View()).Add(kCrLf);
    AddField(text, fields[2], width);
    text.Add(ModuleName(data.Address)).Add(kCrLf);
    AddField(text, fields[3], width);
    text.Add(data.ClassName.View()).Add(kCrLf);
    AddField(text, fields[4], width);
    text.Add(data.Message.View()).Add(kCrLf);
    AddField(text, fields[5], width);
    AddNote(text, reason);
    text.Add(kCrLf).Add(kCrLf);
    AddCallStack(text, data);
}

// Waits, for a moment at most, while another thread fills or writes the held report.
int SettledState() noexcept {
    int state = held.State.load();
    for (int polls = 0; (state == kFilling || state == kWriting) && polls < kLockPolls; ++polls) {
        Pause();
        state = held.State.load();
    }
    return state;
}

// A value on one line, in the fixed room of Field.
template <std::size_t Size>
void SetOneLine(TFixed<Size>& field, std::string_view value) noexcept {
    TSignalSafeText text(field.Text, Size - 1);
    AddOneLine(text, value);
    field.Length = text.Size();
    field.Text[field.Length] = '\0';
}

}  // namespace

void PrepareMinimalReports(const TMinimalReportSetup& from) {
    setup.Ready.store(false);
    setup.DataFolder.Set(from.DataFolder);
    PrepareDataFile(setup.Log, from.LogFileName, from);
    PrepareDataFile(setup.InternalLog, from.InternalLogFileName, from);
    setup.Exception.Set(from.ExceptionCaption);
    setup.Date.Set(from.DateCaption);
    setup.Address.Set(from.AddressCaption);
    setup.Module.Set(from.ModuleCaption);
    setup.Type.Set(from.TypeCaption);
    setup.Message.Set(from.MessageCaption);
    setup.Note.Set(from.NoteCaption);
    setup.CallStack.Set(from.CallStackCaption);
    setup.ExceptionThread.Set(from.ExceptionThreadCaption);
    setup.ThreadID.Set(from.ThreadIDCaption);
    setup.Priority.Set(from.PriorityCaption);
    setup.Class.Set(from.ClassCaption);
    setup.MainThread.Set(from.MainThreadCaption);
    setup.OSName.Set(from.OSName);
    for (int i = 0; i < 6; ++i) {
        setup.Columns[i].Set(from.StackColumns[i]);
    }
    setup.Ready.store(true);
}

void HoldMinimalReport(const TMinimalReportData& data) noexcept {
    int state = SettledState();
    if ((state != kEmpty && state != kHeld && state != kWritten) ||
        !held.State.compare_exchange_strong(state, kFilling)) {
        return;
    }
    SetOneLine(held.ClassName, data.ClassName);
    SetOneLine(held.Message, data.Message);
    held.Address = data.Address;
    held.ThreadID = data.ThreadID;
    held.ThreadPriority.Set({});
    held.ThreadClass.Set({});
    held.MainThread = false;
    held.StackCount = std::min(data.StackCount, std::size(held.Stack));
    for (std::size_t i = 0; i < held.StackCount; ++i) {
        held.Stack[i] = data.Stack[i];
    }
    held.HeldAt = Now();
    held.State.store(kHeld);
}

void SetHeldReportMessage(pid_t thread, std::string_view message) noexcept {
    int state = SettledState();
    if (state != kHeld || held.ThreadID != thread ||
        !held.State.compare_exchange_strong(state, kFilling)) {
        return;
    }
    SetOneLine(held.Message, message);
    held.State.store(kHeld);
}

void SetHeldReportThread(pid_t thread, std::string_view priority, std::string_view className,
                         bool main) noexcept {
    int state = SettledState();
    if (state != kHeld || held.ThreadID != thread ||
        !held.State.compare_exchange_strong(state, kFilling)) {
        return;
    }
    SetOneLine(held.ThreadPriority, priority);
    SetOneLine(held.ThreadClass, className);
    held.MainThread = main;
    held.State.store(kHeld);
}

bool WriteHeldReport(TMinimalReason reason) noexcept {
    int state = SettledState();
    if (state == kWritten) {
        return true;
    }
    if (state != kHeld || !setup.Ready.load() ||
        !held.State.compare_exchange_strong(state, kWriting)) {
        return false;
    }
    TSignalSafeText text(held.Text, sizeof held.Text);
    FormatReport(text, held, reason);
    held.Length = text.Size();
    char end[kItemEnd.size()];
    std::memcpy(end, kItemEnd.data(), kItemEnd.size());
    // One write, so that a reader never meets half an item.
    bool written = false;
    if (held.Length + kItemEnd.size() <= sizeof held.Text) {
        std::memcpy(held.Text + held.Length, end, sizeof end);
        written = AppendToDataFile(setup.Log, std::string_view(held.Text, held.Length + sizeof end),
                                   kItemEnd);
    }
    if (written) {
        KeepWritten(std::string_view(held.Text, held.Length), held.ThreadID);
    }
    held.State.store(written ? kWritten : kHeld);
    return written;
}

void DropHeldReport(pid_t thread) noexcept {
    int state = SettledState();
    if ((state == kHeld || state == kWritten) && (thread == 0 || held.ThreadID == thread)) {
        held.State.compare_exchange_strong(state, kEmpty);
    }
    TakeWritten(thread, [](const TWritten&) {});
}

bool ReportHeld() noexcept {
    return SettledState() == kHeld;
}

std::string TakeWrittenMinimalReport(pid_t thread) {
    std::string text;
    TakeWritten(thread, [&text](const TWritten& slot) { text.assign(slot.Text, slot.Length); });
    return text;
}

void NoteInternalFault(const TMinimalReportData& fault, int section) noexcept {
    static std::atomic<bool> busy{false};
    if (!setup.Ready.load() || busy.exchange(true)) {
        return;
    }
    static char block[16 * 1024];
    TSignalSafeText text(block, sizeof block);
    text.Add("Version   : ").Add(kZivovaDuvVersion).Add(kCrLf);
    text.Add("Date      : ");
    AddDate(text, Now());
    text.Add(kCrLf).Add("OS        : ").Add(setup.OSName.View()).Add(kCrLf);
    text.Add("RAD       : ").Add(kZivovaDuvCompiler).Add(kCrLf).Add("Dump      : ");
    unsigned char bytes[32];
    if (SafeRead(reinterpret_cast<const void*>(fault.Address), bytes, sizeof bytes)) {
        for (const unsigned char byte : bytes) {
            text.Add("$").Hex(byte, 2).Add(" ");
        }
    }
    text.Add(kCrLf).Add("Section   : ").Decimal(section).Add(kCrLf);
    text.Add("LastExcept: ");
    if (held.State.load() != kEmpty) {
        text.Add(held.ClassName.View());
    }
    text.Add(kCrLf).Add("Address   : ").Hex(fault.Address, kAddressDigits).Add(kCrLf);
    text.Add("Exception : ");
    AddOneLine(text, fault.ClassName);
    text.Add(kCrLf).Add("Message   : ");
    AddOneLine(text, fault.Message);
    text.Add(kCrLf).Add("Call Stack: ");
    for (std::size_t i = 0; i < fault.StackCount; ++i) {
        if (i > 0) {
            text.Add(kCrLf).Add("            ");
        }
        const std::uintptr_t address = fault.Stack[i];
        TRawModule module;
        const bool known = FindCodeModule(address, module);
        text.Add(known ? BaseName(module.Name) : "?").Add(" $").Hex(address, kAddressDigits);
        text.Add(" - [").Hex(known ? address - module.Base : 0, 8).Add("]");
    }
    text.Add(kCrLf).Add(kCrLf);
    AppendToDataFile(setup.InternalLog, text.View());
    busy.store(false);
}

}  // namespace zivovaduv
