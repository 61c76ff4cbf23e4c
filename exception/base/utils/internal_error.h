#pragma once

#include <functional>
#include <string>
#include <string_view>

// The library's own failures. Every internal step runs protected: whatever it throws is
// written to the internal-error log ("<program>.log" in the library's data folder) and
// never reaches the program.
namespace zivovaduv {

inline constexpr std::string_view kZivovaDuvVersion = "6.0.6";
// What the internal-error log names as the development environment the library was built by.
inline constexpr std::string_view kZivovaDuvCompiler = "GCC " __VERSION__;

// Runs Step; an exception leaving it is reported with a section text naming StepName.
void CallProtected(const std::function<void()>& step, std::string_view stepName) noexcept;

// Reports the exception being handled; call it inside a catch block. Aborts and socket
// errors are expected and only marked. Under a debugger the developer is also asked
// whether to mail the log to the library's support.
void ReportInternalError(std::string_view section) noexcept;

// The message of the exception being handled, or "General internal error." for one that is no
// standard exception; call it inside a catch block.
std::string CurrentExceptionMessage();

// Where the internal-error log goes; empty when no place can be written.
std::string InternalErrorLogFileName();

// Appends Line to the internal-error log after the date: what the library did or refused
// that support needs to know (a report it could not send, a setting it ignored), which is no
// failure of the library itself.
void WriteLibraryLogLine(std::string_view line) noexcept;

}  // namespace zivovaduv
