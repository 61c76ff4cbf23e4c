#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

// What the report text is built from: plain records the capture side fills from its lists
// (call stacks, traced threads, modules, processes, the thread context) and the system data.
namespace zivovaduv {

// A memory leak the leak catcher lists in place of a call-stack row.
struct TReportLeak {
    std::string TypeName;  // "Data" for plain memory blocks
    std::uint64_t TotalSize = 0;
    std::uint32_t Count = 0;
};

// One call-stack item, as the report's table and the dialog's list both show it.
struct TReportStackItem {
    // 1 address only; 2 to 4 the kinds of debug information found (4: the line is known);
    // 8 and above are never shown.
    std::uint8_t Kind = 0;
    std::uint32_t ThreadID = 0;
    // Found on the thread's own stack; clear for the stack of the thread that created it
    // (a "calling thread").
    bool RunningThread = false;
    std::uint64_t Address = 0;
    std::string ModuleFileName;  // full name; empty when the address is in no module
    std::string UnitName;
    std::string ClassName;
    std::string ProcedureName;
    std::uint32_t Line = 0;  // 0 when unknown
    std::int32_t LineOffset = 0;
    std::optional<TReportLeak> Leak;
    std::uint8_t ModuleType = 0;  // of the item's module (kModuleType...); 0 without one
    double ModuleLinkTime = 0;    // the module's link time, for the jump to the source
    bool RaisedHere = false;      // the item where the exception was raised
};

// A thread of the traced-threads list, as its call-stack header shows it.
struct TReportThreadInfo {
    std::uint32_t ThreadID = 0;
    std::string Priority;  // the priority as text
    // The class of the thread's object; where the framework knows none, the thread's name
    // as the system keeps it.
    std::string ClassName;
    bool Main = false;
};

struct TReportModuleInfo {
    std::uint64_t Handle = 0;  // load address
    std::string FileName;      // full name
    std::string Description;
    std::string Version;
    std::uint64_t Size = 0;
    std::time_t FileDate = 0;  // modification time of the file when it was listed
    std::uint8_t ModuleType = 0;
};

struct TReportProcessInfo {
    std::uint32_t ProcessID = 0;
    std::string FileName;  // full name of the executable
    std::string Description;
    std::string Version;
    std::uint64_t Memory = 0;   // resident bytes; 0 when not known
    std::string Priority;       // the priority class as text
    std::uint32_t Threads = 0;  // 0 when not known
};

// The registers of the exception's thread.
struct TReportRegisters {
    std::uint64_t RAX = 0, RBX = 0, RCX = 0, RDX = 0, RSI = 0, RDI = 0, RBP = 0, RSP = 0, RIP = 0,
                  R8 = 0, R9 = 0, R10 = 0, R11 = 0, R12 = 0, R13 = 0, R14 = 0, R15 = 0;
};

// The report's general fields, in key order (1.1 first). Their values come from the system
// data; the builder writes 2.2 from the exception address and 2.8 to 2.10 itself.
enum TReportField : int {
    rfStartDate,        // 1.1
    rfNameDescription,  // 1.2
    rfVersionNumber,    // 1.3
    rfParameters,       // 1.4
    rfCompilationDate,  // 1.5
    rfUpTime,           // 1.6
    rfExceptionDate,    // 2.1
    rfExceptionAddress,
    rfModuleName,
    rfModuleVersion,
    rfExceptionType,
    rfExceptionMessage,
    rfExceptionID,  // 2.7
    rfExceptionCount,
    rfExceptionStatus,
    rfExceptionNote,  // 2.10
    rfUserID,         // 3.1
    rfUserName,
    rfUserEmail,
    rfUserCompany,
    rfUserPrivileges,
    rfFormClass,  // 4.1
    rfFormText,
    rfControlClass,
    rfControlText,
    rfComputerName,  // 5.1
    rfTotalMemory,
    rfFreeMemory,
    rfTotalDisk,
    rfFreeDisk,
    rfSystemUpTime,
    rfProcessor,
    rfDisplayMode,
    rfDisplayDPI,
    rfVideoCard,
    rfPrinter,
    rfSystemType,  // 6.1
    rfBuildNumber,
    rfSystemUpdate,
    rfSystemLanguage,
    rfCharset,
    rfIPAddress,  // 7.1
    rfSubmask,
    rfGateway,
    rfDNS1,
    rfDNS2,
    rfDHCP,
    rfFieldCount
};

enum class TProgramKind { GUI, Console, WebServer };

// Everything one report is built from.
struct TReportData {
    std::array<std::string, rfFieldCount> General;
    TProgramKind ProgramKind = TProgramKind::GUI;
    std::vector<TReportStackItem> CallStack;
    // The thread the report is about: the first group of its own stack is the one marked
    // "*Exception Thread".
    std::uint32_t ExceptionThreadID = 0;
    std::vector<TReportThreadInfo> Threads;
    std::vector<TReportModuleInfo> Modules;
    std::vector<TReportProcessInfo> Processes;
    std::uint64_t ExceptionAddress = 0;
    std::optional<TReportRegisters> Context;
    // The code around the exception address, lines joined by CR LF (the disassembler's dump).
    std::string AssemblerDump;
};

}  // namespace zivovaduv
