#include "exception/capture/signals/fault_exceptions.h"

#include <dlfcn.h>
#include <signal.h>

#include <cstdio>
#include <cstring>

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

[[noreturn]] void RaiseFloatingPointFault(const TPendingFault& fault) {
    switch (fault.Code) {
        case FPE_INTDIV:
            throw EDivByZero("Division by zero", fault);
        case FPE_INTOVF:
            throw EIntOverflow("Integer overflow", fault);
        case FPE_FLTDIV:
            throw EZeroDivide("Floating point division by zero", fault);
        case FPE_FLTOVF:
            throw EOverflow("Floating point overflow", fault);
        case FPE_FLTUND:
            throw EUnderflow("Floating point underflow", fault);
        default:
            throw EInvalidOp("Invalid floating point operation", fault);
    }
}

}  // namespace

void RaiseFaultException(const TPendingFault& fault) {
    switch (fault.Signal) {
        case SIGSEGV:
        case SIGBUS:
            throw EAccessViolation("Access violation at address " + Hex(fault.ProgramCounter) +
                                       " in module '" + ModuleName(fault.ProgramCounter) + "'. " +
                                       (fault.Write ? "Write" : "Read") + " of address " +
                                       Hex(fault.FaultAddress),
                                   fault);
        case SIGFPE:
            RaiseFloatingPointFault(fault);
        case SIGILL:
            if (fault.Code == ILL_PRVOPC || fault.Code == ILL_PRVREG) {
                throw EPrivilege("Privileged instruction", fault);
            }
            break;
        default:
            break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "External exception %X", static_cast<unsigned>(fault.Signal));
    throw EExternalException(text, fault);
}

}  // namespace zivovaduv
