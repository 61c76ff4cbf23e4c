/*
 * Handles one report's work on the log: counting a repeated error, saving early before a dialog,
 * and saving after it. Each operation closes the log at its end, so the next one reads the file
 * anew. The text SaveReportBeforeDialog wrote is kept in WrittenBeforeDialog_; the next
 * SaveReportToLogFile replaces that item, and until then CheckLogDuplicate without Count leaves
 * AlreadyLogged_ as it is.
 */
#include "exception/report/log/log_session.h"

#include <charconv>
#include <exception>

#include "exception/base/options/customized_texts.h"
#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/internal_error.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

// These are the keys of section 2, fields 7 and 8, as TLogItem numbers them.
constexpr std::string_view kIdKey = "2.7";
constexpr std::string_view kCountKey = "2.8";

int CountValue(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A count that does not parse whole counts as 1: "3" gives 3, while "" or "3x" give 1, so the
    // next count written is 2.
    return error == std::errc() && end == text.data() + text.size() ? value : 1;
}

void Raise(const std::function<void(TZivovaDuvActionType, bool&)>& event,
           TZivovaDuvActionType action, bool& flag) {
    if (event) {
        event(action, flag);
    }
}

}  // namespace

void TLogSession::OpenLogFile(const TZivovaDuvModuleOptions& options) {
    const std::string name = ExpandEnvironmentVars(options.GetLogFileName());
    if (Log_ && name != LogName_) {
        Log_.reset();
    }
    if (!Log_) {
        LogName_ = name;
        Log_ = std::make_unique<TLogFile>(name, false);
    }
}

void TLogSession::CheckLogDuplicate(const TZivovaDuvModuleOptions& options,
                                    std::string_view exceptionId, bool count) {
    if (count) {
        WrittenBeforeDialog_.clear();
    } else if (!WrittenBeforeDialog_.empty()) {
        // The item found here would be the one this report wrote before its dialog, so
        // AlreadyLogged_ keeps its earlier value.
        return;
    }
    if ((options.LogOptions() & kLogNoDuplicateErrors) == 0) {
        AlreadyLogged_ = false;
        return;
    }
    // A log that cannot be read or written now must not stop the report: it counts as not
    // logged, and saving the report records the log error.
    AlreadyLogged_ = false;
    try {
        OpenLogFile(options);
        const std::string names[] = {std::string(kIdKey)};
        const std::string values[] = {std::string(exceptionId)};
        const int index = Log_->FindItem(names, values);
        AlreadyLogged_ = index >= 0;
        if (AlreadyLogged_ && count) {
            // The found item's count is raised by one and written back under the options' text for
            // ztExceptionCount.
            const int repeated = CountValue(Log_->GetItemField(kCountKey, index)) + 1;
            Log_->SetItemField(kCountKey, std::to_string(repeated), index,
                               options.Text(ztExceptionCount));
            Log_->Save();
        }
    } catch (const std::exception&) {
    }
    CloseLogFile();
}

bool TLogSession::SaveReportToLogFile(const TZivovaDuvModuleOptions& options,
                                      const std::string& reportText, std::string& textToSend,
                                      const TLogEvents& events, std::string_view replaced) {
    const bool saving = options.SaveLogFile();
    bool saveAllowed = true;
    ClearZivovaDuvError();
    if (saving) {
        // A handler that clears SaveAllowed keeps the report out of the file, but WriteItem still
        // runs so that TextToSend is filled.
        Raise(events.Action, TZivovaDuvActionType::atSavingLogFile, saveAllowed);
    }
    bool retry = false;
    bool failed = false;
    const std::string writtenBeforeDialog = std::move(WrittenBeforeDialog_);
    // The moved-from member is cleared so the early item is replaced only once; when there is one,
    // it overrides the caller's Replaced.
    WrittenBeforeDialog_.clear();
    if (!writtenBeforeDialog.empty()) {
        replaced = writtenBeforeDialog;
    }
    do {
        failed = false;
        if (!WriteItem(options, reportText, replaced, &textToSend, saveAllowed && saving)) {
            // Only a pass that really tried to save counts as failed; a pass without saving can
            // fail while reading the log and still returns true.
            failed = saving && saveAllowed;
            saveAllowed = false;
        }
        retry = false;
        // The error event is raised whenever saving is on and this pass did not save, whether the
        // handler forbade it or the write failed; Retry starts another pass with saving allowed.
        if (saving && !saveAllowed) {
            Raise(events.Error, TZivovaDuvActionType::atSavedLogFile, retry);
            if (retry) {
                saveAllowed = true;
            }
        }
    } while (retry);
    CloseLogFile();
    if (saving) {
        bool execute = true;
        Raise(events.Action, TZivovaDuvActionType::atSavedLogFile, execute);
    }
    return !failed;
}

bool TLogSession::SaveReportBeforeDialog(const TZivovaDuvModuleOptions& options,
                                         const std::string& reportText, std::string_view replaced) {
    WrittenBeforeDialog_.clear();
    const bool written = WriteItem(options, reportText, replaced, nullptr, true);
    CloseLogFile();
    // When the report was already logged, no item was added, so there is nothing for the later
    // save to replace.
    if (written && !AlreadyLogged_) {
        WrittenBeforeDialog_ = reportText;
    }
    return written;
}

bool TLogSession::WriteItem(const TZivovaDuvModuleOptions& options, const std::string& reportText,
                            std::string_view replaced, std::string* textToSend, bool save) {
    ClearZivovaDuvError();
    // Each pass starts from the file as it is: a pass whose save was forbidden or failed
    // added the report to its copy only.
    CloseLogFile();
    // Only std::exception is caught below; any other throw leaves the function.
    try {
        const bool wholeLogWanted =
            textToSend != nullptr && (options.AttachOptions() & kAttachWholeLogFile) != 0;
        // The end-only change is tried only when saving, when the log's text is not needed and
        // when an item is to be added; if it returns false, the log is opened whole below.
        if (save && !wholeLogWanted && !AlreadyLogged_ &&
            ChangeLogFileEnd(ExpandEnvironmentVars(options.GetLogFileName()), replaced, reportText,
                             options.ErrorsNumber())) {
            return true;
        }
        OpenLogFile(options);
        if (!replaced.empty()) {
            Log_->RemoveItem(replaced);
        }
        if (!AlreadyLogged_) {
            Log_->AddItem(reportText, options.ErrorsNumber());
        }
        // TextToSend gets the log with the report in it even when the save is forbidden.
        if (wholeLogWanted) {
            *textToSend = Log_->GetText();
        }
        if (save) {
            Log_->Save();
        }
        return true;
    } catch (const std::exception& error) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeLogError, "Log");
        // Support needs the cause (a lock held too long, a full disk), which the last
        // error's short text does not carry.
        WriteLibraryLogLine(std::string("The report was not saved in the log: ") + error.what());
        return false;
    }
}

}  // namespace zivovaduv
