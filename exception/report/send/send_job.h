#pragma once

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "exception/base/crypto/tea.h"
#include "exception/base/options/module_options.h"
#include "exception/report/files/report_files.h"

namespace zivovaduv {

// What the processing hands the send pipeline for one report.
struct TSendReportData {
    std::string ReportText;
    // The report as it goes out: the report text, or the whole log when the options attach it.
    std::string TextToSend;
    // A web program's last page, when one was captured for this exception.
    std::string LastHTMLPage;
    // The user's steps to reproduce, for the XML copy.
    std::string ReproduceText;
    // When the exception happened, for the attachments' unique names.
    std::tm ExceptionTime{};
    // What a bug tracker files: the program's version, the exception's class, identifier and
    // message.
    std::string Version;
    std::string ExceptionClass;
    std::string ExceptionID;
    std::string ExceptionMessage;
    // Deciphers names of the module's stored debug data in the XML copy.
    std::optional<TEAKey> DebugDataKey;
    // The processing runs on the raising thread: dialogs are made modeless there.
    bool ModelessDialogs = false;
};

// One report on its way: its data, its own copy of the options (event handlers change that
// one) and a private folder for its files, so that sends never share lists or files.
class TSendJob {
  public:
    // Makes the folder and copies the screenshot taken for the exception into it. Raises
    // EZivovaDuvError when the folder cannot be made.
    TSendJob(const TZivovaDuvModuleOptions& options, TSendReportData data);
    // Removes the folder with whatever is left in it.
    ~TSendJob();
    TSendJob(const TSendJob&) = delete;
    TSendJob& operator=(const TSendJob&) = delete;

    TZivovaDuvModuleOptions& Options() const { return *FOptions; }
    const TSendReportData& Data() const { return FData; }
    // The folder, with its trailing delimiter, and the optional files present there.
    TReportFilesPlace Place() const;

  private:
    std::unique_ptr<TZivovaDuvModuleOptions> FOptions;
    TSendReportData FData;
    std::string FFolder;
    bool FScreenshotTaken = false;
};

}  // namespace zivovaduv
