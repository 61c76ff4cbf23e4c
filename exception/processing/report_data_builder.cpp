/*
 * Turns what the processing gathered about one exception into the plain TReportData records the
 * report is written from. BuildReportData fills the general fields, converts each call-stack item,
 * thread, module and process, copies the registers from the signal context and, when the log
 * options ask for it, adds an assembler dump. SnapshotCallStack builds the call stack of a raise
 * snapshot: each address is resolved through AddResolvedAddress, and on the raising thread the
 * stack is then scanned on past the handling frame. Small helpers read the scheduler and /proc for
 * a thread's priority and name.
 */
#include "exception/processing/report_data_builder.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/ucontext.h>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <exception>
#include <fstream>

#include "exception/base/disasm/dis_asm.h"
#include "exception/base/disasm/dump_assembler.h"
#include "exception/base/disasm/memory_reader.h"
#include "exception/base/disasm/zydis_dis_asm.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/class_names.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/mail_date.h"
#include "exception/capture/modules/module_texts.h"
#include "exception/capture/stack/source_info.h"
#include "exception/capture/stack/stack_walker.h"
#include "exception/report/gui/gui_adapter.h"
#include "exception/report/sysinfo/application_info.h"
#include "exception/report/sysinfo/computer_info.h"
#include "exception/report/sysinfo/network_info.h"
#include "exception/report/sysinfo/os_info.h"
#include "exception/report/sysinfo/user_info.h"

namespace zivovaduv {

namespace {

// Marks the items that came from a thread's creating stack rather than its own.
constexpr std::uint8_t kCallingThreadItem = 1;

}  // namespace

// RunningThread is false only for items carrying the kCallingThreadItem mark that
// AddThreadCallStack sets. The module fields keep their defaults when the item has no module.
TReportStackItem ReportStackItem(const TZivovaDuvAddressInfo& info) {
    TReportStackItem item;
    item.Kind = info.Kind;
    item.ThreadID = info.ThreadID;
    item.RunningThread = info.LeakItem != kCallingThreadItem;
    item.RaisedHere = info.Flag1 != 0;
    // A nonzero looked-up address wins over the raw one.
    item.Address = info.LookedUp != 0 ? info.LookedUp : info.Address;
    if (info.Module) {
        item.ModuleFileName = SystemText(info.Module->FileName);
        item.ModuleType = info.Module->ModuleType;
        item.ModuleLinkTime = info.Module->LinkTime;
    }
    item.UnitName = info.UnitName;
    item.ClassName = info.ClassName;
    item.ProcedureName = info.ProcName;
    item.Line = info.Line;
    item.LineOffset = static_cast<std::int32_t>(info.LineOffset);
    // The leak part is copied only when the item has one, so the report can tell leak items from
    // stack items.
    if (info.Leak) {
        item.Leak = TReportLeak{info.Leak->TypeName, info.Leak->TotalSize, info.Leak->Count};
    }
    return item;
}

namespace {

// The address's items (more than one for inlined code) added to the list.
void AddResolvedAddress(TZivovaDuvStackList& list, std::uintptr_t address, pid_t thread, bool first,
                        bool raisedHere, std::uint8_t leakItem = 0) {
    // GetSourceItems may give several items for one address (inlined code). Each item is stamped
    // with the thread and the caller's mark. Items the lookup could not place become module items
    // holding the raw address, so they still show in the list.
    for (TZivovaDuvAddressInfo& info :
         GetSourceItems(address, static_cast<std::uint32_t>(thread), first, raisedHere)) {
        info.ThreadID = static_cast<std::uint32_t>(thread);
        if (info.Kind == kAddressUnknown) {
            info.Kind = kAddressModule;
            info.Address = address;
        }
        info.LeakItem = leakItem;
        list.Add(std::move(info));
    }
}

// The routines and objects the assembler dump names, from the modules' debug information.
class TModuleSourcePositions final : public TSourcePositions {
  public:
    // Looked up with thread 0 and both flags off; on failure the dump gets no name for that
    // address.
    bool GetSourceInfo(std::uint64_t address, TSourcePosition& position) const override {
        TZivovaDuvAddressInfo info;
        if (!zivovaduv::GetSourceInfo(static_cast<std::uintptr_t>(address), 0, info, false,
                                      false)) {
            return false;
        }
        position.Address = info.Address;
        position.UnitName = info.UnitName;
        position.ClassName = info.ClassName;
        position.ProcName = info.ProcName;
        position.Line = info.Line;
        position.LineOffset = info.LineOffset;
        return true;
    }
    std::string ObjectClassName(std::uint64_t address) const override {
        // ObjectClass gives null for an address that is not a known object; the dump then gets an
        // empty name.
        const std::type_info* type = ObjectClass(reinterpret_cast<const void*>(address));
        return type != nullptr ? ClassName(*type) : std::string();
    }
};

// The code segment of the processor's 32-bit mode in a 64-bit process on Linux.
constexpr std::uint16_t kCompatibilityCodeSegment = 0x23;

// Code the thread ran in the processor's 32-bit mode (a 32-bit code segment of this
// process, as an emulator or a 32-bit plug-in loader makes) is dumped by the 32-bit decoder;
// all other code is x86-64.
bool Ran32BitCode(const void* context) {
    // The low 16 bits of REG_CSGSFS hold the code segment selector. A null context counts as
    // 64-bit code.
    return context != nullptr &&
           (static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_CSGSFS] & 0xFFFF) ==
               kCompatibilityCodeSegment;
}

std::string AssemblerDump(std::uintptr_t address, const void* context) {
    // Without an exception address there is nothing to decode, so the dump stays empty.
    if (address == 0) {
        return {};
    }
    TProcessMemory memory;
    // Both decoders read through the same process memory; only the instruction set differs, chosen
    // from the faulting code segment.
    if (Ran32BitCode(context)) {
        TDisAsm decoder(memory);
        return DumpAssembler(decoder, TModuleSourcePositions(), address);
    }
    TZydisDisAsm decoder(memory);
    return DumpAssembler(decoder, TModuleSourcePositions(), address);
}

// A thread's scheduling priority in the words of the processes list; "??" for a thread that
// is gone.
std::string ThreadPriorityText(pid_t thread) {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    const int policy = sched_getscheduler(thread);
    if ((nice == -1 && errno != 0) || policy < 0) {
        return "??";
    }
    return PriorityClassToText(PriorityClassFromNice(policy, nice));
}

// The name the system keeps for a thread ("QXcbEventQueue", "velkoran"); empty for one that
// is gone.
std::string ThreadName(pid_t thread) {
    // For example, thread 1240 of process 1234 gives "/proc/1234/task/1240/comm". If the file
    // cannot be opened, getline reads nothing and the name stays empty. getline also drops the
    // newline that comm ends with.
    const std::string path =
        "/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(thread) + "/comm";
    std::ifstream file(path);
    std::string name;
    std::getline(file, name);
    return SystemText(name);
}

void FillRegisters(TReportData& data, const void* context) {
    // Without a context, data.Context keeps its default value.
    if (context == nullptr) {
        return;
    }
    // The x86-64 register slots are read even for code that ran in 32-bit mode.
    const auto& regs = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
    TReportRegisters r;
    r.RAX = regs[REG_RAX], r.RBX = regs[REG_RBX], r.RCX = regs[REG_RCX], r.RDX = regs[REG_RDX];
    r.RSI = regs[REG_RSI], r.RDI = regs[REG_RDI], r.RBP = regs[REG_RBP], r.RSP = regs[REG_RSP];
    r.RIP = regs[REG_RIP], r.R8 = regs[REG_R8], r.R9 = regs[REG_R9], r.R10 = regs[REG_R10];
    r.R11 = regs[REG_R11], r.R12 = regs[REG_R12], r.R13 = regs[REG_R13], r.R14 = regs[REG_R14];
    r.R15 = regs[REG_R15];
    data.Context = r;
}

void FillGeneral(TReportData& data, const TReportSources& sources) {
    auto& g = data.General;
    const TZivovaDuvExceptionRecord& record = sources.Record;
    // Every field but the exception time and ID is computed now, at build time, not at the moment
    // of the exception.
    g[rfStartDate] = GetStartDateText();
    g[rfNameDescription] = GetApplicationNameText();
    g[rfVersionNumber] = GetApplicationVersion();
    g[rfParameters] = GetParametersText();
    g[rfCompilationDate] = GetCompilationDateText();
    g[rfUpTime] = GetUpTimeText(sources.ExceptionTime);
    g[rfExceptionDate] = FormatMailDate(sources.ExceptionTime);
    g[rfModuleName] = GetExceptionModuleText(record.ExceptionAddress);
    g[rfModuleVersion] = GetExceptionModuleVersionText(record.ExceptionAddress);
    g[rfExceptionType] = ExceptionTypeName(record.ExceptionType);
    g[rfExceptionMessage] = ExceptionMessageText(record.ExceptionObject, record.ExceptionType);
    g[rfExceptionID] = sources.ExceptionID;
    g[rfUserID] = GetUserIDText();
    g[rfUserName] = GetUserNameText();
    g[rfUserEmail] = GetUserEmailText();
    g[rfUserCompany] = GetCompanyText();
    g[rfUserPrivileges] = GetPrivilegesText();
    g[rfFormClass] = GetFormClassText();
    g[rfFormText] = GetFormTextText();
    g[rfControlClass] = GetControlClassText();
    g[rfControlText] = GetControlTextText();
    g[rfComputerName] = GetComputerNameText();
    g[rfTotalMemory] = GetTotalMemoryText();
    g[rfFreeMemory] = GetFreeMemoryText();
    g[rfTotalDisk] = GetTotalDiskText();
    g[rfFreeDisk] = GetFreeDiskText();
    g[rfSystemUpTime] = GetSystemUpTimeText();
    g[rfProcessor] = GetProcessorText();
    g[rfDisplayMode] = GetDisplayModeText();
    g[rfDisplayDPI] = GetDisplayDPIText();
    g[rfVideoCard] = GetVideoCardText();
    g[rfPrinter] = GetPrinterText();
    g[rfSystemType] = GetOSTypeText();
    g[rfBuildNumber] = GetOSBuildText();
    g[rfSystemUpdate] = GetOSUpdateText();
    g[rfSystemLanguage] = GetOSLanguageText();
    g[rfCharset] = GetOSCharsetText();
    // The network texts are fetched once and then split over six fields.
    const TNetworkTexts network = GetNetworkTexts();
    g[rfIPAddress] = network.IPAddress;
    g[rfSubmask] = network.Submask;
    g[rfGateway] = network.Gateway;
    g[rfDNS1] = network.DNS1;
    g[rfDNS2] = network.DNS2;
    g[rfDHCP] = network.DHCP;
}

}  // namespace

std::string ExceptionTypeName(const std::type_info* type) {
    return type != nullptr ? ClassName(*type) : std::string("Unknown exception type");
}

// Only objects whose class derives from std::exception give a message. The rest fall back to the
// default text. For example, a what() of "bad alloc" becomes "bad alloc."; an empty one becomes
// "Unknown error message.". The fallback keeps the string non-empty, so back() is always valid.
std::string ExceptionMessageText(const void* object, const std::type_info* type) {
    std::string message;
    if (object != nullptr && type != nullptr) {
        // The run time's own test of whether a handler for std::exception catches the
        // object; it also moves the pointer to that base.
        void* base = const_cast<void*>(object);
        if (typeid(std::exception).__do_catch(type, &base, 1)) {
            message = static_cast<const std::exception*>(base)->what();
        }
    }
    message = SystemText(message);
    if (message.empty()) {
        message = "Unknown error message";
    }
    if (message.back() != '.') {
        message += '.';
    }
    return message;
}

// Each creating-stack entry is a return address, so it is looked up one byte earlier, inside its
// call instruction. Only the first entry is passed as first, and none as raised here. The
// kCallingThreadItem mark later makes ReportStackItem clear RunningThread.
void AddThreadCallStack(TZivovaDuvStackList& list, const TZivovaDuvThreadRecord& thread) {
    bool first = true;
    for (const std::uintptr_t address : thread.CallingStack) {
        AddResolvedAddress(list, address - 1, thread.ThreadID, first, false, kCallingThreadItem);
        first = false;
    }
}

std::unique_ptr<TZivovaDuvStackList> SnapshotCallStack(const TRaiseSnapshot& snapshot,
                                                       bool addressIsReturn) {
    auto list = std::make_unique<TZivovaDuvStackList>();
    // The count is clamped to the snapshot's capacity, in case Count exceeds the frames it holds.
    const std::size_t count = std::min(snapshot.Count, kSnapshotFrames);
    for (std::size_t i = 0; i < count; ++i) {
        // Return addresses are looked up inside their call instruction.
        const bool isReturn = i > 0 || addressIsReturn;
        const std::uintptr_t address = snapshot.ProgramCounters[i] - (isReturn ? 1 : 0);
        // Only frame 0 is flagged as first and as raised here.
        AddResolvedAddress(*list, address, snapshot.ThreadID, i == 0, i == 0);
    }
    // The snapshot ends at the frame that handles the exception. Made on the raising thread
    // while that handler runs, the frames outside it are still on the stack, as they are:
    // the stack is scanned on from there, as any thread's is.
    if (count > 0 && snapshot.ThreadID == CurrentThreadID()) {
        const std::uintptr_t handler = snapshot.FrameAddresses[count - 1];
        const auto bounds = CurrentThreadStackBounds();
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        // The stack grows downwards, so the handler's frame must lie above this function's own
        // frame (still live) and below the stack top. Otherwise no scan is made and the list ends
        // with the snapshot.
        if (bounds && handler > here && handler < bounds->High) {
            TStackWalk walk;
            // The handler's own return address lies right below its frame address.
            walk.StackPointer = reinterpret_cast<const void*>(handler - sizeof(std::uintptr_t));
            walk.StackTop = reinterpret_cast<const void*>(bounds->High);
            walk.ThreadID = static_cast<std::uint32_t>(snapshot.ThreadID);
            GetStackList(*list, walk);
        }
    }
    // Filtering runs once, over the snapshot frames and the scanned frames together.
    FilterStackList(*list);
    return list;
}

// The values follow the field order of TReportModuleInfo; only the file name is converted to
// library text.
TReportModuleInfo ReportModuleInfo(const TZivovaDuvModuleInfo& module) {
    return {module.Handle,      SystemText(module.FileName),
            module.Description, module.Version,
            module.Size,        module.FileDate,
            module.ModuleType};
}

TReportThreadInfo ReportThreadInfo(pid_t thread, const void* threadObject) {
    TReportThreadInfo info;
    info.ThreadID = static_cast<std::uint32_t>(thread);
    // On Linux the main thread's id equals the process id.
    info.Main = thread == getpid();
    info.Priority = ThreadPriorityText(thread);
    const std::type_info* type = threadObject != nullptr ? ObjectClass(threadObject) : nullptr;
    // The class of the framework object is preferred; without one, or when its class is unknown,
    // the system name is used.
    info.ClassName = type != nullptr ? ClassName(*type) : ThreadName(thread);
    return info;
}

TReportData BuildReportData(const TReportSources& sources) {
    TReportData data;
    data.ProgramKind = sources.ProgramKind;
    data.ExceptionAddress = sources.Record.ExceptionAddress;
    FillGeneral(data, sources);
    data.ExceptionThreadID = static_cast<std::uint32_t>(sources.Record.ExceptionThreadID);
    for (std::size_t i = 0; i < sources.CallStack.Count(); ++i) {
        data.CallStack.push_back(ReportStackItem(sources.CallStack.GetItem(i)));
    }
    // The rows keep the order of the traced thread list.
    for (int i = 0; i < sources.Threads.Count(); ++i) {
        const TZivovaDuvThreadRecord& record = sources.Threads.GetItem(i);
        data.Threads.push_back(ReportThreadInfo(record.ThreadID, record.ThreadObject));
    }
    // A thread the traced list lacks (the library's own, one started before it) still gets
    // its name; its priority stays unknown.
    for (const TReportStackItem& item : data.CallStack) {
        const bool listed = std::any_of(data.Threads.begin(), data.Threads.end(),
                                        [&](const auto& t) { return t.ThreadID == item.ThreadID; });
        if (!listed && !item.Leak) {
            const auto thread = static_cast<pid_t>(item.ThreadID);
            data.Threads.push_back({item.ThreadID, "??", ThreadName(thread), thread == getpid()});
        }
    }
    for (std::size_t i = 0; i < sources.Modules.Count(); ++i) {
        data.Modules.push_back(ReportModuleInfo(*sources.Modules.GetItem(i)));
    }
    // When no processes were listed, the report's process table stays empty.
    if (sources.Processes != nullptr) {
        for (std::size_t i = 0; i < sources.Processes->Count(); ++i) {
            const TZivovaDuvProcessInfo& process = sources.Processes->GetItem(i);
            data.Processes.push_back({process.ProcessID, SystemText(process.FileName),
                                      process.Description, process.Version, process.Memory,
                                      PriorityClassToText(process.PriorityClass), process.Threads});
        }
    }
    // Registers are filled whenever there is a context, whether or not the assembler dump is
    // wanted.
    FillRegisters(data, sources.Raise.Context);
    // The dump needs the module options and their assembler-and-CPU log bit; without options it is
    // left out.
    if (sources.Record.Options != nullptr &&
        (sources.Record.Options->LogOptions() & kLogAssemblerAndCPU) != 0) {
        data.AssemblerDump = AssemblerDump(sources.Record.ExceptionAddress, sources.Raise.Context);
    }
    return data;
}

}  // namespace zivovaduv
