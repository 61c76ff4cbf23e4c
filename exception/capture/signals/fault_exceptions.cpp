#include "exception/capture/signals/fault_exceptions.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace zivovaduv {

namespace {

std::string Hex(std::uintptr_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
    return text;
}

std::string ModuleName(std::uintptr_t address) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(address), &info) == 0 || info.dli_fname == nullptr) {
        return std::string();
    }
    const char* slash = std::strrchr(info.dli_fname, '/');
    return slash != nullptr ? slash + 1 : info.dli_fname;
}

// Calls Use with the exception that stands for Fault, in its own class, with the framework's
// message.
template <typename TUse>
decltype(auto) WithFaultException(const TPendingFault& fault, bool stackOverflow, TUse&& use) {
    if (stackOverflow) {
        return use(EStackOverflow("Stack overflow", fault));
    }
    switch (fault.Signal) {
        case SIGSEGV:
        case SIGBUS:
            return use(EAccessViolation("Access violation at address " + Hex(fault.ProgramCounter) +
                                            " in module '" + ModuleName(fault.ProgramCounter) +
                                            "'. " + (fault.Write ? "Write" : "Read") +
                                            " of address " + Hex(fault.FaultAddress),
                                        fault));
        case SIGFPE:
            switch (fault.Code) {
                case FPE_INTDIV:
                    return use(EDivByZero("Division by zero", fault));
                case FPE_INTOVF:
                    return use(EIntOverflow("Integer overflow", fault));
                case FPE_FLTDIV:
                    return use(EZeroDivide("Floating point division by zero", fault));
                case FPE_FLTOVF:
                    return use(EOverflow("Floating point overflow", fault));
                case FPE_FLTUND:
                    return use(EUnderflow("Floating point underflow", fault));
                default:
                    return use(EInvalidOp("Invalid floating point operation", fault));
            }
        case SIGILL:
            if (fault.Code == ILL_PRVOPC || fault.Code == ILL_PRVREG) {
                return use(EPrivilege("Privileged instruction", fault));
            }
            break;
        default:
            break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "External exception %X", static_cast<unsigned>(fault.Signal));
    return use(EExternalException(text, fault));
}

}  // namespace

void RaiseFaultException(const TPendingFault& fault) {
    WithFaultException(fault, false, [](const auto& error) -> int { throw error; });
    __builtin_unreachable();
}

std::unique_ptr<EExternal> MakeFaultException(const TPendingFault& fault, bool stackOverflow) {
    return WithFaultException(fault, stackOverflow,
                              [](const auto& error) -> std::unique_ptr<EExternal> {
                                  return std::make_unique<std::decay_t<decltype(error)>>(error);
                              });
}

}  // namespace zivovaduv
