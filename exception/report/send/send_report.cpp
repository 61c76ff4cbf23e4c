/*
 * Runs the whole send of one report on the calling thread. TSendPipeline writes the report files
 * into the job's folder, zips the attachments and sends by e-mail through SendEmailReport, for
 * which it is the host. It then sends by HTTP(S), FTP or a bug tracker, and finally applies the
 * options for the clipboard, the outcome message and keeping a failed zip. FAttachments is shared
 * between the steps: PrepareAttachments replaces it with the single zip path that both sends read.
 * FProgress serves both the e-mail and the web sends. FTrackerMessageShown lets a tracker's own
 * message stand in for the outcome box.
 */
#include "exception/report/send/send_report.h"

#include <algorithm>
#include <fstream>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/mail_date.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/log/log_file.h"
#include "exception/report/mail/email_report.h"
#include "exception/report/send/kept_zips.h"
#include "exception/report/send/send_progress_window.h"
#include "exception/report/sysinfo/computer_info.h"
#include "exception/report/sysinfo/user_info.h"
#include "exception/report/trackers/send_to_bug_tracker.h"
#include "exception/report/web/web_send.h"
#include "exception/report/xml/log_xml.h"
#include "exception/report/zip/zip_writer.h"

namespace zivovaduv {

namespace {

// Appended to the log copy unless the text already ends with it, so it is never doubled.
constexpr std::string_view kReportEnd = "\r\n\r\n\r\n";

constexpr int kTextInformation = 0;
constexpr int kTextSent = 144;
constexpr int kTextNotSent = 145;

// Modes 1 to 3 are uploads and 4 to 6 go to bug trackers; mode 5, unnamed here, also falls in the
// tracker range.
enum TWebSendMode : std::uint8_t {
    wmHTTP = 1,
    wmHTTPS = 2,
    wmFTP = 3,
    wmBugzilla = 4,
    wmMantis = 6,
};

// Host object for SendEmailReport: it gives the e-mail code the options, file names, owner, date,
// progress window, attachments and texts, and passes its events on to FHost.
class TSendPipeline final : public TEmailReportHost {
  public:
    TSendPipeline(TSendJob& job, TSendHost& host, TSendDialogs& dialogs,
                  std::chrono::milliseconds progressWait)
        : FJob(job),
          FHost(host),
          FDialogs(dialogs),
          FProgress(dialogs, host, job.Options(), job.Data().ModelessDialogs, progressWait) {}

    bool Run();

    const TZivovaDuvModuleOptions& Options() const override { return FJob.Options(); }
    std::string DisplayFileName(const std::string& fileName) const override {
        // The shown name comes from the attach options, the computer name and the exception time,
        // so reports from different machines or times differ.
        return MakeUniqueFileName(fileName, Options().AttachOptions(), GetComputerNameText(),
                                  FJob.Data().ExceptionTime);
    }
    std::string OwnerName() const override {
        const std::string owner = GetUserNameText();
        // Falls back to the user ID when the user name is empty.
        return owner.empty() ? GetUserIDText() : owner;
    }
    std::string MailDate() const override { return CurrentMailDate(); }
    TSendProgressWindow& ProgressWindow() override { return FProgress; }

    bool ActionNotify(TEmailAction action, bool execute) override {
        // Every e-mail action other than SendingEmail is reported as atSentEmail; execute is
        // returned as the host left it, which carries any veto.
        FHost.ActionNotify(action == TEmailAction::SendingEmail
                               ? TZivovaDuvActionType::atSendingEmail
                               : TZivovaDuvActionType::atSentEmail,
                           execute, FJob.Options());
        return execute;
    }
    bool ErrorNotify() override {
        // Retry starts false and becomes true only if the host asks for another attempt.
        bool retry = false;
        FHost.ErrorNotify(TZivovaDuvActionType::atSentEmail, retry, FJob.Options());
        return retry;
    }
    std::vector<std::string> AttachedFiles() const override { return FAttachments; }
    std::string TextToSend() const override { return FJob.Data().TextToSend; }
    std::string ReportText() const override { return FJob.Data().ReportText; }

  private:
    void WriteReportFiles();
    void PrepareAttachments(bool forEmail);
    bool SendWebReport();
    bool SendWebOnce();
    void ShowOutcome(bool result);
    void KeepZip();

    TSendJob& FJob;
    TSendHost& FHost;
    TSendDialogs& FDialogs;
    TSendProgress FProgress;
    std::vector<std::string> FAttachments;
    bool FTrackerMessageShown = false;
};

// The XML copy of the log copy, with the user's steps to reproduce; names of enciphered
// debug data are deciphered under the data's key. Without it the report goes as it is.
void SaveLogAsXML(const TZivovaDuvModuleOptions& options, const TSendReportData& data,
                  const std::string& folder) {
    // An empty XML name means no XML copy is wanted.
    const std::string xmlFileName = GetXMLFileName(options, folder);
    if (xmlFileName.empty()) {
        return;
    }
    // Any exception while saving is swallowed, so a bad log copy never stops the send.
    try {
        TLogFile log(GetLogCopyFileName(options, folder), true);
        log.ReproduceText = data.ReproduceText;
        log.SaveAsXML(xmlFileName, {&options, data.DebugDataKey ? &*data.DebugDataKey : nullptr});
    } catch (...) {
    }
}

bool TSendPipeline::Run() {
    TZivovaDuvModuleOptions& options = FJob.Options();
    ClearZivovaDuvError();
    WriteReportFiles();
    // Each step is AND-ed into result, so one failure makes the whole run false; the send call
    // comes first in each AND, so it runs even after an earlier failure.
    bool result = true;
    // Captured before PrepareAttachments, because its handler may switch e-mail off; later it also
    // tells whether the web send can reuse the e-mail's zip.
    const bool emailEnabled = options.EmailSendMode() != 0;
    if (emailEnabled) {
        PrepareAttachments(true);
        // A handler of the attached-files request may have switched e-mail off.
        if (options.EmailSendMode() != 0) {
            result = SendEmailReport(*this) && result;
        }
    }
    if (options.WebSendMode() != 0) {
        // Without the report in the mail's text the e-mail's zip holds what the web needs.
        if (!emailEnabled || options.AppendReportToMessage()) {
            PrepareAttachments(false);
        }
        // Checked again because the attached-files handler called by PrepareAttachments may have
        // switched web sending off.
        if (options.WebSendMode() != 0) {
            result = SendWebReport() && result;
        }
    }
    if (!result && (options.ThreadOptions() & kThreadClipboardOnSendFailure) != 0) {
        FHost.CopyTextToClipboard(FJob.Data().ReportText);
    }
    // A tracker that already showed its own message suppresses this second one.
    if ((options.AttachOptions() & kAttachShowSendResult) != 0 && !FTrackerMessageShown) {
        ShowOutcome(result);
    }
    if (!result && (options.ThreadOptions() & kThreadKeepFailedZip) != 0) {
        KeepZip();
    }
    return result;
}

void TSendPipeline::WriteReportFiles() {
    const TZivovaDuvModuleOptions& options = FJob.Options();
    const TSendReportData& data = FJob.Data();
    const std::string& folder = FJob.Place().Folder;
    // Works on a copy, so the job's TextToSend is left unchanged.
    std::string text = data.TextToSend;
    if (!text.ends_with(kReportEnd)) {
        text += kReportEnd;
    }
    WriteTextFile(GetLogCopyFileName(options, folder), text);
    if (!data.LastHTMLPage.empty()) {
        SaveLastHTMLPage(options, data.LastHTMLPage, folder);
    }
    // Must run after the log copy is written, because SaveLogAsXML reads that file.
    SaveLogAsXML(options, data, folder);
}

void TSendPipeline::PrepareAttachments(bool forEmail) {
    TZivovaDuvModuleOptions& options = FJob.Options();
    // The list comes from the options, then the host may edit it, then missing files are dropped.
    // Afterwards FAttachments names only the zip path, even when the list ended empty and
    // ZipAttachments made no file.
    FAttachments = GetAttachmentsList(forEmail, options, FJob.Place());
    FHost.AttachedFilesRequest(FAttachments, options);
    std::erase_if(FAttachments, [](const std::string& file) { return !FileExists(file); });
    const std::string zipFile = GetZipFileName(FJob.Place().Folder);
    ZipAttachments(zipFile, options.ZipPassword(), FAttachments);
    FAttachments = {zipFile};
}

bool TSendPipeline::SendWebReport() {
    TZivovaDuvModuleOptions& options = FJob.Options();
    bool execute = true;
    FHost.ActionNotify(TZivovaDuvActionType::atSendingWebMessage, execute, options);
    if (!execute) {
        return false;
    }
    bool retry = false;
    // Each attempt shows the progress dialog again and sends once; only a failed attempt asks the
    // host whether to retry.
    do {
        // Flag 1 when the send does not run in its own thread, otherwise 0.
        FProgress.Show((options.AttachOptions() & kAttachSendInThread) == 0 ? 1 : 0);
        execute = SendWebOnce();
        retry = false;
        if (!execute) {
            FHost.ErrorNotify(TZivovaDuvActionType::atSentWebMessage, retry, options);
        }
    } while (retry);
    // The result is saved before the final notification, because the host may change execute in
    // that call.
    const bool sent = execute;
    FHost.ActionNotify(TZivovaDuvActionType::atSentWebMessage, execute, options);
    return sent;
}

bool TSendPipeline::SendWebOnce() {
    TZivovaDuvModuleOptions& options = FJob.Options();
    const std::uint8_t mode = options.WebSendMode();
    const auto closeProgress = [this] { FProgress.Close(); };
    // Uploads get callbacks for custom web fields, shown file names, step progress and closing the
    // dialog; FTP and HTTP(S) share one context.
    if (mode >= wmHTTP && mode <= wmFTP) {
        const TWebSendContext context{
            options,
            FAttachments,
            [this, &options] { return FHost.CustomWebFieldsRequest(options); },
            [this](const std::string& path) { return DisplayFileName(path); },
            [this](std::uint8_t step, std::uint32_t total, std::uint32_t done) {
                FProgress.UploadProgress(step, total, done);
            },
            closeProgress};
        return mode == wmFTP ? SendFTPUpload(context) : SendHTTPUpload(context, mode == wmHTTPS);
    }
    if (mode >= wmBugzilla && mode <= wmMantis) {
        const TSendReportData& data = FJob.Data();
        const TBugTrackerSendContext context{
            options,          FAttachments,          data.Version, data.ExceptionClass,
            data.ExceptionID, data.ExceptionMessage, FProgress,    closeProgress};
        const TBugTrackerOutcome outcome = SendToBugTracker(context);
        // OR-ed, so a message shown on any retried attempt still counts.
        FTrackerMessageShown = FTrackerMessageShown || outcome.MessageShown;
        return outcome.Success;
    }
    // Any mode outside 1 to 6 counts as a failed send.
    return false;
}

void TSendPipeline::ShowOutcome(bool result) {
    const TZivovaDuvModuleOptions& options = FJob.Options();
    FDialogs.ShowSendMessage(options.GetExpandedText(kTextInformation),
                             options.GetExpandedText(result ? kTextSent : kTextNotSent),
                             result ? TMessageBoxKind::Information : TMessageBoxKind::Error);
}

void TSendPipeline::KeepZip() {
    const TZivovaDuvModuleOptions& options = FJob.Options();
    // The zip is kept beside the log file after environment variables are expanded; with no folder
    // nothing is kept.
    const std::string folder = ExtractFilePath(ExpandEnvironmentVars(options.GetLogFileName()));
    if (folder.empty()) {
        return;
    }
    const std::string zipFile = GetZipFileName(FJob.Place().Folder);
    // Stored under its shown name, then PruneKeptZips trims the kept set in that folder.
    KeepUnsentZip(zipFile, folder, DisplayFileName(zipFile));
    PruneKeptZips(folder);
}

}  // namespace

// Each file goes in under its bare name, so the folders of the sources do not appear inside the
// zip.
void ZipAttachments(const std::string& zipFile, const std::string& password,
                    const std::vector<std::string>& files) {
    if (files.empty()) {
        return;
    }
    TZipWriter zip(zipFile, password);
    for (const std::string& file : files) {
        zip.AddFile(file, ExtractFileName(file));
    }
    zip.Close();
}

bool RunSendPipeline(TSendJob& job, TSendHost& host, TSendDialogs& dialogs,
                     std::chrono::milliseconds progressWait) {
    // The pipeline is a temporary, so FProgress and FAttachments last only for this one Run.
    return TSendPipeline(job, host, dialogs, progressWait).Run();
}

}  // namespace zivovaduv
