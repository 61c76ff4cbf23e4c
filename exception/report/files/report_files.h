#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/paths.h"

// The files a sent report travels with, all in the process's private temporary folder
// (GetTempFolder): the log copy, the screenshot, the last HTML page, the XML log, the zip and
// the options image. A name that the options switch off is empty. A send works on copies in a
// folder of its own; the names then take that Folder instead.
namespace zivovaduv {

// The log file's name part (environment references expanded) in the temporary folder.
std::string GetLogCopyFileName(const TZivovaDuvModuleOptions& options,
                               const std::string& folder = GetTempFolder());
// "Screenshot.png" with AttachOptions flag 16.
std::string GetScreenshotFileName(const TZivovaDuvModuleOptions& options,
                                  const std::string& folder = GetTempFolder());
// The screenshot's name when one was saved for the exception in hand.
std::string GetTakenScreenshotFileName(const TZivovaDuvModuleOptions& options);
// "LastHTMLPage.html" with AttachOptions flag 64.
std::string GetLastHTMLPageFileName(const TZivovaDuvModuleOptions& options,
                                    const std::string& folder = GetTempFolder());
// The log file's name part with ".xml", with AttachOptions flag 8.
std::string GetXMLFileName(const TZivovaDuvModuleOptions& options,
                           const std::string& folder = GetTempFolder());
std::string GetZipFileName(const std::string& folder = GetTempFolder());
// The process id and ModuleId, each in eight hexadecimal digits, then ".bin": the module's
// options image for the run.
std::string GetTempBinFileName(std::uint32_t moduleId);

// Deletes the screenshot saved for the exception in hand, once its sends took their own
// copies: it shows the user's screen and must not outlive its report.
void DeleteTakenScreenshot(const TZivovaDuvModuleOptions& options);

// Whether the exception in hand has a saved screenshot; the screenshot sets it.
void SetScreenshotTaken(bool taken);
bool ScreenshotTaken();

// The name under which a file travels inside the zip and in uploads: its name part, then
// with AttachOptions flag 512 "__" + ComputerName, then with flag 256 "__" + the exception
// time as yyyymmddhhnnss, both before the extension.
std::string MakeUniqueFileName(std::string_view fileName, std::uint16_t attachOptions,
                               std::string_view computerName, const std::tm& exceptionTime);

// Writes Text to the last-HTML-page file when that has a name; failures are swallowed.
void SaveLastHTMLPage(const TZivovaDuvModuleOptions& options, std::string_view text,
                      const std::string& folder = GetTempFolder());
// The whole text of an existing file; empty when it is missing or cannot be read.
std::string LoadTextFile(const std::string& fileName);
// Adds the trimmed, non-empty pieces of Text cut at any of Separators.
void SplitToStrings(std::string_view text, std::vector<std::string>& list,
                    std::string_view separators);

// The files of one send: their folder and whether the optional ones were written there.
struct TReportFilesPlace {
    std::string Folder;
    bool ScreenshotTaken = false;
    bool HTMLPageCaptured = false;
};
// The last HTML page's name in the send's folder when a page was captured for it.
std::string GetCapturedHTMLPageFileName(const TZivovaDuvModuleOptions& options,
                                        const TReportFilesPlace& place);
// The files to attach: the options' AdditionalFiles, the log copy (not for an e-mail that
// carries the report in its text), then the taken screenshot, the captured page and the XML
// log when they have names.
std::vector<std::string> GetAttachmentsList(bool forEmail, const TZivovaDuvModuleOptions& options,
                                            const TReportFilesPlace& place);

}  // namespace zivovaduv
