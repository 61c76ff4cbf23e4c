#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "exception/report/log/log_file.h"

// How one process's exception processing uses its log file: open it for one operation, find
// and count a repeated error, save the report. The processing owns one session and raises
// the events in the exception's thread through the callbacks it hands in.
namespace zivovaduv {

class TZivovaDuvModuleOptions;

enum class TZivovaDuvActionType {
    atShowingExceptionInfo,
    atShowedExceptionInfo,
    atSavingLogFile,
    atSavedLogFile,
    atSendingEmail,
    atSentEmail,
    atSendingWebMessage,
    atSentWebMessage,
    atTerminating,
};

struct TLogEvents {
    // The action event: Execute comes in true; a handler may clear it.
    std::function<void(TZivovaDuvActionType action, bool& execute)> Action;
    // The error event after a failed action: a handler may set Retry.
    std::function<void(TZivovaDuvActionType action, bool& retry)> Error;
};

class TLogSession {
  public:
    // Opens the log named by the options (environment variables expanded) for writing;
    // a log open under another name is closed first. Raises EZivovaDuvError.
    void OpenLogFile(const TZivovaDuvModuleOptions& options);
    void CloseLogFile() { Log_.reset(); }
    TLogFile* Log() const { return Log_.get(); }

    // With repeated errors counted by the options, looks for an item with the exception's
    // "2.7" identifier; when one is there the report counts as already logged, and with
    // Count its "2.8" count goes up by one and the log is saved. Count starts a new report;
    // without it, the item the report wrote before its dialog is no repeat of it.
    void CheckLogDuplicate(const TZivovaDuvModuleOptions& options, std::string_view exceptionId,
                           bool count);
    bool AlreadyLogged() const { return AlreadyLogged_; }

    // Appends the report unless it is already logged and saves the log when the options and
    // the events allow; a failure is recorded as the library's log error and may be retried
    // by the error event. With the whole log attached by the options, TextToSend becomes
    // the log's text. Replaced, when given, is the text of an item the report takes the
    // place of (its minimal report, written when it happened). False when the log could not
    // be written (not when the events forbade it). The item SaveReportBeforeDialog wrote, when
    // there is one, is the one replaced.
    bool SaveReportToLogFile(const TZivovaDuvModuleOptions& options, const std::string& reportText,
                             std::string& textToSend, const TLogEvents& events,
                             std::string_view replaced = {});

    // Puts the report in the log, in place of Replaced, before its dialog waits on a person
    // who may never answer; the save after the answer takes the place of this item. Raises
    // no event. False when the log could not be written.
    bool SaveReportBeforeDialog(const TZivovaDuvModuleOptions& options,
                                const std::string& reportText, std::string_view replaced);

  private:
    // One pass of a save: the log read anew, Replaced taken out, the report added unless it
    // is already logged, and the log saved when Save says so. False when the log could not
    // be read or written.
    bool WriteItem(const TZivovaDuvModuleOptions& options, const std::string& reportText,
                   std::string_view replaced, std::string* textToSend, bool save);

    std::unique_ptr<TLogFile> Log_;
    std::string LogName_;
    bool AlreadyLogged_ = false;
    std::string WrittenBeforeDialog_;
};

}  // namespace zivovaduv
