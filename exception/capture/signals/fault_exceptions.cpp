/*
 * Turns a fault caught by a signal handler into one of the framework's exception classes and its
 * message. FaultOf reads the signal information and register context into a TPendingFault.
 * FaultClassName picks the class name, and AddFaultMessage writes the text into a fixed
 * TSignalSafeText buffer without allocating. WithFaultException joins the two, builds the matching
 * exception object and hands it to a callback: RaiseFaultException throws it, and
 * MakeFaultException copies it onto the heap. Class names are compared as string_view contents, so
 * each name leads to one concrete class.
 */
#include "exception/capture/signals/fault_exceptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <type_traits>

#include "exception/capture/signals/raw_stack.h"

namespace zivovaduv {

namespace {

constexpr char kAccessViolation[] = "EAccessViolation";
constexpr char kStackOverflow[] = "EStackOverflow";
constexpr char kDivByZero[] = "EDivByZero";
constexpr char kIntOverflow[] = "EIntOverflow";
constexpr char kZeroDivide[] = "EZeroDivide";
constexpr char kOverflow[] = "EOverflow";
constexpr char kUnderflow[] = "EUnderflow";
constexpr char kInvalidOp[] = "EInvalidOp";
constexpr char kPrivilege[] = "EPrivilege";
constexpr char kExternalException[] = "EExternalException";

// Returns nullptr for any other signal, so the caller prints the number instead.
const char* SignalName(int signal) noexcept {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        case SIGABRT:
            return "SIGABRT";
        default:
            return nullptr;
    }
}

// Returns the part after the last '/', the whole text when there is no slash, and an empty view
// for null; "/usr/lib/libc.so.6" gives "libc.so.6".
std::string_view FileNameOnly(const char* path) noexcept {
    std::string_view name = path != nullptr ? path : "";
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The sender's command name as the kernel keeps it; empty when it is gone.
void AddProcessName(pid_t process, TSignalSafeText& text) noexcept {
    // One byte of the path buffer is held back for the terminator written below; "/proc/", a
    // ten-digit id and "/comm" take 21 characters.
    char path[40];
    TSignalSafeText name(path, sizeof path - 1);
    name.Add("/proc/").Decimal(process).Add("/comm");
    path[name.Size()] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char command[32];
    const ssize_t got = read(fd, command, sizeof command);
    close(fd);
    // A failed or empty read adds nothing; trailing newlines are stripped before the name is
    // wrapped in parentheses.
    std::size_t length = got > 0 ? static_cast<std::size_t>(got) : 0;
    while (length > 0 && command[length - 1] == '\n') {
        --length;
    }
    if (length > 0) {
        text.Add(" (").Add(std::string_view(command, length)).Add(")");
    }
}

// The program's own SIGABRT is told as an abort. Any other signal the program sent itself is named
// and marked as its own. A signal from elsewhere carries the sender's id and command: for example,
// signal 15 has no name here and reads "Signal 15 sent by process 1234" followed by the command
// name.
void AddSentMessage(const TPendingFault& fault, TSignalSafeText& text) noexcept {
    const bool own = fault.Sender == getpid();
    if (own && fault.Signal == SIGABRT) {
        text.Add("Abnormal program termination: the program aborted (SIGABRT)");
        return;
    }
    const char* name = SignalName(fault.Signal);
    text.Add("Signal ");
    if (name != nullptr) {
        text.AddText(name);
    } else {
        text.Decimal(fault.Signal);
    }
    if (own) {
        text.Add(" raised by the program itself");
        return;
    }
    text.Add(" sent by process ").Decimal(fault.Sender);
    AddProcessName(fault.Sender, text);
}

// When the program counter lies in no known module, the quotes stay empty.
void AddAccessViolation(const TPendingFault& fault, TSignalSafeText& text) noexcept {
    TRawModule module;
    text.Add("Access violation at address ").Hex(fault.ProgramCounter, 16).Add(" in module '");
    if (FindCodeModule(fault.ProgramCounter, module)) {
        text.Add(FileNameOnly(module.Name));
    }
    text.Add("'. ").Add(fault.Write ? "Write" : "Read").Add(" of address ");
    text.Hex(fault.FaultAddress, 16);
}

// Calls Use with the exception that stands for Fault, in its own class, with the framework's
// message.
template <typename TUse>
decltype(auto) WithFaultException(const TPendingFault& fault, bool stackOverflow, TUse&& use) {
    // The text is built in a 512-byte stack buffer and then copied into a std::string, so this
    // path allocates. The class is chosen with the same FaultClassName call that picks the
    // message, so the two always agree. Each branch passes a temporary of a different concrete
    // type, so Use must be generic, and all its calls must return one type for decltype(auto).
    char buffer[512];
    TSignalSafeText text(buffer, sizeof buffer);
    AddFaultMessage(fault, stackOverflow, text);
    std::string message(text.View());
    const std::string_view name = FaultClassName(fault, stackOverflow);
    if (name == kStackOverflow) {
        return use(EStackOverflow(message, fault));
    }
    if (name == kAccessViolation) {
        return use(EAccessViolation(message, fault));
    }
    if (name == kDivByZero) {
        return use(EDivByZero(message, fault));
    }
    if (name == kIntOverflow) {
        return use(EIntOverflow(message, fault));
    }
    if (name == kZeroDivide) {
        return use(EZeroDivide(message, fault));
    }
    if (name == kOverflow) {
        return use(EOverflow(message, fault));
    }
    if (name == kUnderflow) {
        return use(EUnderflow(message, fault));
    }
    if (name == kInvalidOp) {
        return use(EInvalidOp(message, fault));
    }
    if (name == kPrivilege) {
        return use(EPrivilege(message, fault));
    }
    return use(EExternalException(message, fault));
}

}  // namespace

// A si_code of zero or below marks a signal sent by a process rather than raised by the processor;
// only then is si_pid meaningful. For a processor fault, the x86-64 page-fault error code in
// REG_ERR has its value-2 bit set for a write.
TPendingFault FaultOf(const siginfo_t& info, const ucontext_t& context) noexcept {
    TPendingFault fault;
    fault.Signal = info.si_signo;
    fault.Code = info.si_code;
    fault.ProgramCounter = static_cast<std::uintptr_t>(context.uc_mcontext.gregs[REG_RIP]);
    fault.Sent = info.si_code <= 0;
    if (fault.Sent) {
        fault.Sender = info.si_pid;
    } else {
        fault.FaultAddress = reinterpret_cast<std::uintptr_t>(info.si_addr);
        fault.Write = (context.uc_mcontext.gregs[REG_ERR] & 2) != 0;
    }
    return fault;
}

// A stack overflow takes precedence over everything. A sent signal is external whatever its
// number, so a SIGSEGV sent with kill is EExternalException. SIGFPE codes split into integer and
// floating-point classes, and unknown codes count as an invalid operation.
const char* FaultClassName(const TPendingFault& fault, bool stackOverflow) noexcept {
    if (stackOverflow) {
        return kStackOverflow;
    }
    if (fault.Sent) {
        return kExternalException;
    }
    switch (fault.Signal) {
        case SIGSEGV:
        case SIGBUS:
            return kAccessViolation;
        case SIGFPE:
            switch (fault.Code) {
                case FPE_INTDIV:
                    return kDivByZero;
                case FPE_INTOVF:
                    return kIntOverflow;
                case FPE_FLTDIV:
                    return kZeroDivide;
                case FPE_FLTOVF:
                    return kOverflow;
                case FPE_FLTUND:
                    return kUnderflow;
                default:
                    return kInvalidOp;
            }
        case SIGILL:
            if (fault.Code == ILL_PRVOPC || fault.Code == ILL_PRVREG) {
                return kPrivilege;
            }
            return kExternalException;
        default:
            return kExternalException;
    }
}

void AddFaultMessage(const TPendingFault& fault, bool stackOverflow,
                     TSignalSafeText& text) noexcept {
    const std::string_view name = FaultClassName(fault, stackOverflow);
    if (name == kStackOverflow) {
        text.Add("Stack overflow");
    } else if (fault.Sent) {
        AddSentMessage(fault, text);
    } else if (name == kAccessViolation) {
        AddAccessViolation(fault, text);
    } else if (name == kDivByZero) {
        text.Add("Division by zero");
    } else if (name == kIntOverflow) {
        text.Add("Integer overflow");
    } else if (name == kZeroDivide) {
        text.Add("Floating point division by zero");
    } else if (name == kOverflow) {
        text.Add("Floating point overflow");
    } else if (name == kUnderflow) {
        text.Add("Floating point underflow");
    } else if (name == kInvalidOp) {
        text.Add("Invalid floating point operation");
    } else if (name == kPrivilege) {
        text.Add("Privileged instruction");
    } else {
        // Every remaining case prints the signal number in hexadecimal.
        text.Add("External exception ").Hex(static_cast<unsigned>(fault.Signal), 1);
    }
}

// The lambda declares int only to give decltype(auto) a return type; it always throws, so control
// never returns here. It throws by the concrete static type, so a handler for EIntError catches
// EDivByZero.
void RaiseFaultException(const TPendingFault& fault) {
    WithFaultException(fault, false, [](const auto& error) -> int { throw error; });
    __builtin_unreachable();
}

// std::decay_t strips const& from the parameter type, so make_unique builds the concrete class,
// such as EDivByZero, which is returned through its EExternal base. Unlike RaiseFaultException,
// which always passes false, this passes stackOverflow on.
std::unique_ptr<EExternal> MakeFaultException(const TPendingFault& fault, bool stackOverflow) {
    return WithFaultException(fault, stackOverflow,
                              [](const auto& error) -> std::unique_ptr<EExternal> {
                                  return std::make_unique<std::decay_t<decltype(error)>>(error);
                              });
}

}  // namespace zivovaduv
