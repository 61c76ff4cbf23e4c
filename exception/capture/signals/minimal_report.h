#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The report that reaches the log whatever the failing thread holds: kind, message, address,
// module, thread and raw return addresses, made and written without locks, allocation or a
// formatting library. The signal path writes one before it tries the full report (which may
// need a lock the fault holds, or wait on a person), and the full report takes its place in
// the log when it gets there. While an exception is processed, its minimal report is held
// ready, so that a failure of the library itself still leaves it in the log.
namespace zivovaduv {

// What a minimal report says.
struct TMinimalReportData {
    std::string_view ClassName;
    std::string_view Message;
    std::uintptr_t Address = 0;
    pid_t ThreadID = 0;
    // Return addresses, innermost first; the address itself heads the list.
    const std::uintptr_t* Stack = nullptr;
    std::size_t StackCount = 0;
};

// Where the reports go and in which words: the report log's file name as the options give it,
// the internal-error log's, the customised texts the report uses, the system's name. Call at
// start and whenever the options change, never on the signal path. Without it nothing is
// written.
struct TMinimalReportSetup {
    std::string LogFileName;
    std::string InternalLogFileName;
    std::string DataFolder;     // tried, created when missing, where the named folder is not
    std::string ProgramFolder;  // tried last
    std::string ExceptionCaption, DateCaption, AddressCaption, ModuleCaption, TypeCaption,
        MessageCaption, NoteCaption, CallStackCaption, ExceptionThreadCaption, ThreadIDCaption,
        PriorityCaption, ClassCaption, MainThreadCaption;
    std::string StackColumns[6];
    std::string OSName;
};
void PrepareMinimalReports(const TMinimalReportSetup& setup);

// Holds the minimal report of Data ready for the log, in place of any held before. Safe on
// the signal path.
void HoldMinimalReport(const TMinimalReportData& data) noexcept;
// The message of the held report about Thread, once the processing has it (it is not asked
// for before, as the program's message routine may be what fails).
void SetHeldReportMessage(pid_t thread, std::string_view message) noexcept;

// The priority and class of the thread the held report is about, and whether it is the main
// thread, once the processing knows them.
void SetHeldReportThread(pid_t thread, std::string_view priority, std::string_view className,
                         bool main) noexcept;

// Why a minimal report goes to the log in place of the full one; its note says so, and, for a
// report written after the error, when.
enum class TMinimalReason {
    ErrorHappened,  // written by the fault's own signal path
    ProgramEnded,   // the program ends while the full report is made
    LogFull,        // the log could not take the full report
    LibraryFailed,  // the library failed on itself making the full report
};
// Writes the held report to the log unless it is there already; true when it stands in the
// log. Safe on the signal path.
bool WriteHeldReport(TMinimalReason reason) noexcept;
// The full report about Thread is in the log, or its processing ended: nothing is held for it
// any more. Thread 0: for any.
void DropHeldReport(pid_t thread) noexcept;
// True while a report is held and neither in the log nor dropped: a report under way.
bool ReportHeld() noexcept;
// The text of the minimal report about Thread written to the log and not yet replaced, as the
// log holds it (without the line breaks that end an item); empty when there is none. Taking
// it marks it replaced.
std::string TakeWrittenMinimalReport(pid_t thread);

// Notes a failure of the library itself in its internal-error log, from the signal path: the
// fault (class, message, address, the bytes there and the raw return addresses) and the
// section of the processing it interrupted. Safe on the signal path.
void NoteInternalFault(const TMinimalReportData& fault, int section) noexcept;

}  // namespace zivovaduv
