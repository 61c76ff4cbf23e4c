#pragma once

#include <signal.h>
#include <sys/ucontext.h>

#include <cstdint>
#include <memory>
#include <string>

#include "exception/base/errors.h"
#include "exception/capture/hooks/raise_data.h"
#include "exception/capture/signals/signal_safe_text.h"

// The framework's exception classes for processor faults. A fault in the program's own code
// (built with -fnon-call-exceptions) is raised as one of them at the faulting instruction and
// takes the road of every other exception.
namespace zivovaduv {

class EExternal : public Exception {
  public:
    EExternal(std::string message, const TPendingFault& fault)
        : Exception(std::move(message)), fault_(fault) {}

    int Signal() const { return fault_.Signal; }
    int Code() const { return fault_.Code; }
    std::uintptr_t FaultAddress() const { return fault_.FaultAddress; }
    std::uintptr_t ExceptionAddress() const { return fault_.ProgramCounter; }

  private:
    TPendingFault fault_;
};

class EAccessViolation : public EExternal {
  public:
    using EExternal::EExternal;
};

class EPrivilege : public EExternal {
  public:
    using EExternal::EExternal;
};

class EExternalException : public EExternal {
  public:
    using EExternal::EExternal;
};

class EIntError : public EExternal {
  public:
    using EExternal::EExternal;
};

class EDivByZero : public EIntError {
  public:
    using EIntError::EIntError;
};

class EIntOverflow : public EIntError {
  public:
    using EIntError::EIntError;
};

class EMathError : public EExternal {
  public:
    using EExternal::EExternal;
};

class EInvalidOp : public EMathError {
  public:
    using EMathError::EMathError;
};

class EZeroDivide : public EMathError {
  public:
    using EMathError::EMathError;
};

class EOverflow : public EMathError {
  public:
    using EMathError::EMathError;
};

class EUnderflow : public EMathError {
  public:
    using EMathError::EMathError;
};

class EStackOverflow : public EExternal {
  public:
    using EExternal::EExternal;
};

// The fault a signal stands for, as its handler sees it.
TPendingFault FaultOf(const siginfo_t& info, const ucontext_t& context) noexcept;

// The name of the class that stands for Fault, and the framework's message for it, made
// without allocation or locks so that the signal path can write them too. A signal a process
// sent is named as that signal with its sender; SIGABRT of the program's own abort as the
// abort.
const char* FaultClassName(const TPendingFault& fault, bool stackOverflow) noexcept;
void AddFaultMessage(const TPendingFault& fault, bool stackOverflow,
                     TSignalSafeText& text) noexcept;

// Throws the class that stands for Fault, with the framework's message.
[[noreturn]] void RaiseFaultException(const TPendingFault& fault);

// The same exception as an object, for a fault that is reported without being thrown (one in
// a library's code, or a stack overflow).
std::unique_ptr<EExternal> MakeFaultException(const TPendingFault& fault, bool stackOverflow);

}  // namespace zivovaduv
