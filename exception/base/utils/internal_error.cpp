/*
 * Records the library's own failures in a log named after the running program. The public entries
 * take the call stack first. Report then reads the exception being handled, writes a debugger
 * line, and appends a block to the log with the version, date, OS, a dump of the bytes at the
 * exception address and the message. Under a debugger it then offers to mail the log. Every public
 * entry is noexcept and catches everything, and one mutex orders all appends to the log.
 */
#include "exception/base/utils/internal_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <exception>
#include <mutex>

#include "exception/base/errors.h"
#include "exception/base/utils/class_names.h"
#include "exception/base/utils/memory_probe.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/services.h"
#include "exception/base/utils/strings.h"
#include "exception/base/utils/system_tests.h"

namespace zivovaduv {

namespace {

constexpr char kCrLf[] = "\r\n";
constexpr char kSupportAddress[] = "support@zivovaduv.example";
constexpr char kGeneralError[] = "General internal error.";

// Held for each append made through AppendToLog, whether it comes from a report or from a log
// line.
std::mutex logLock;

// Expects a non-null exception; Report checks this before calling. Anything not derived from
// std::exception gives the general text.
std::string ExceptionMessage(const std::exception_ptr& exception) {
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return kGeneralError;
    }
}

// The 32 bytes at Address as "$XX " each, or nothing when they cannot be read.
std::string DumpBytes(std::uintptr_t address) {
    unsigned char bytes[32];
    // Either all 32 bytes are read or none. A full dump is 128 characters, four for each byte.
    if (!SafeRead(reinterpret_cast<const void*>(address), bytes, sizeof bytes)) {
        return {};
    }
    std::string dump;
    for (unsigned char byte : bytes) {
        dump += '$' + IntToHex(byte, 2) + ' ';
    }
    return dump;
}

bool AppendToLog(const std::string& fileName, const std::string& text) {
    std::lock_guard guard(logLock);
    // The library's log quotes failed conversations with their reports: its owner's alone.
    const int fd = open(fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // A short write counts as failure and the rest is not retried. O_APPEND keeps each write at
    // the end of the file, even while other processes append.
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// Called only after the block has reached the log, so the mailed file holds this report.
void AskToMail(const std::string& message, const std::string& logFile) {
    const TZivovaDuvServices& services = Services();
    const std::string question = "Error: '" + message + "'" + kCrLf + kCrLf +
                                 "This is an internal ZivovaDuv bug." + kCrLf +
                                 "Do you want to send the bug information to ZivovaDuv author?";
    // A false result from the yes/no box ends the question; nothing is sent.
    if (!services.MessageBox("Probably internal bug", question, TMessageBoxKind::AskYesNoError)) {
        return;
    }
    const std::string subject = "ZivovaDuv " + std::string(kZivovaDuvVersion) + " critical bug.";
    // When the mail cannot be handed over, the user is told where the file is and where to send
    // it.
    if (!services.SendMailWithAttachment(kSupportAddress, subject, logFile)) {
        services.MessageBox("Information",
                            std::string("Cannot connect with your email client.") + kCrLf +
                                "Please send the \"" + logFile + "\" file manually to " +
                                kSupportAddress + " and click OK to close this box.",
                            TMessageBoxKind::Information);
    }
}

// CallStack is taken before anything here raises the exception again, which would move its
// raise to this code.
void Report(std::string_view section, const std::string& callStack) {
    const std::exception_ptr exception = std::current_exception();
    const std::type_info* type = ExceptionClass(exception);
    // Aborts and socket errors return here, before any debugger line or log entry is written.
    if (type != nullptr && (ClassInheritsFromName(*type, "EAbort") ||
                            ClassInheritsFromName(*type, "EZivovaDuvSocketError"))) {
        return;
    }
    const TZivovaDuvServices& services = Services();
    std::uintptr_t address = services.CurrentExceptionAddress();
    // A raised exception's address is the return address of the raising call; step back
    // over the call instruction.
    if (address != 0 && type != nullptr && IsLanguageException(*type)) {
        // Only language exceptions are moved back 5 bytes, e.g. 0x1005 becomes 0x1000. Other
        // addresses are used as reported.
        address -= 5;
    }
    // With no current exception, the general text stands in for the message.
    const std::string message = exception ? ExceptionMessage(exception) : kGeneralError;
    const std::string addressText = IntToHex(address, 16);
    services.OutputDebugText("[ERROR] - Section: " + std::string(section) +
                             " - Address: " + addressText + " - Message: \"" + message + "\"");
    const std::string block =
        "Version   : " + std::string(kZivovaDuvVersion) + kCrLf +
        "Date      : " + services.MailDate() + kCrLf + "OS        : " + services.OSName() + kCrLf +
        "RAD       : " + std::string(kZivovaDuvCompiler) + kCrLf +
        "Dump      : " + DumpBytes(address) + kCrLf + "Section   : " + std::string(section) +
        kCrLf + "LastExcept: " + services.LastExceptionClassName() + kCrLf +
        "Address   : " + addressText + kCrLf +
        "Exception : " + (type != nullptr ? ClassName(*type) : std::string()) + kCrLf +
        "Message   : " + message + kCrLf + "Call Stack: " + callStack + kCrLf + kCrLf;
    const std::string logFile = InternalErrorLogFileName();
    // An empty log name means there is nowhere to write. The mail question is then skipped too,
    // because there is no file to send.
    if (logFile.empty() || !AppendToLog(logFile, block)) {
        return;
    }
    // End users are never asked; the question is for the developer at the debugger.
    if (IsDebuggerPresentSafe()) {
        AskToMail(message, logFile);
    }
}

// Called first in each catch path, so the stack is the failure's and not the reporter's.
std::string CallStackOfFailure() noexcept {
    try {
        return Services().CallStackText();
    } catch (...) {
        return {};
    }
}

void ReportWithCallStack(std::string_view section, const std::string& callStack) noexcept {
    try {
        Report(section, callStack);
    } catch (...) {
        // The reporter must never add a failure of its own to the one it reports.
    }
}

}  // namespace

void CallProtected(const std::function<void()>& step, std::string_view stepName) noexcept {
    try {
        step();
    } catch (...) {
        // The stack is taken before CurrentExceptionMessage rethrows the exception. The section
        // text adds the message and the address. If building that text throws, the bare step name
        // is reported instead.
        const std::string callStack = CallStackOfFailure();
        std::string message = kGeneralError;
        try {
            message = CurrentExceptionMessage();
            if (const std::uintptr_t address = Services().CurrentExceptionAddress()) {
                message += " (Address: " + IntToHex(address, 16) + ")";
            }
            ReportWithCallStack("Critical error at: \"" + std::string(stepName) + "\"" + kCrLf +
                                    "Error: \"" + message + "\".",
                                callStack);
        } catch (...) {
            ReportWithCallStack(stepName, callStack);
        }
    }
}

// Call it only inside a catch block, where current_exception is not null.
std::string CurrentExceptionMessage() {
    return ExceptionMessage(std::current_exception());
}

void ReportInternalError(std::string_view section) noexcept {
    ReportWithCallStack(section, CallStackOfFailure());
}

void WriteLibraryLogLine(std::string_view line) noexcept {
    try {
        const std::string logFile = InternalErrorLogFileName();
        if (!logFile.empty()) {
            // The same mutex as reports is used, so a log line never lands inside a report block.
            AppendToLog(logFile, Services().MailDate() + " - " + std::string(line) + kCrLf);
        }
    } catch (...) {
        // A line that cannot be written is lost; the program goes on.
    }
}

std::string InternalErrorLogFileName() {
    // The executable's file name with its extension changed to ".log", placed by
    // ResolveDataFilePath.
    return ResolveDataFilePath(ChangeFileExt(ExtractFileName(GetExecutableFileName()), ".log"));
}

}  // namespace zivovaduv
