/*
 * Derives the names of a report's companion files from the module options' attach flags and a
 * folder, and builds the list of files to attach for a send. The screenshot flag is process-wide
 * state: SetScreenshotTaken sets it, GetTakenScreenshotFileName reads it, and
 * DeleteTakenScreenshot reads it and then clears it. Names that the options switch off come back
 * empty, and the functions that take names skip empty ones.
 */
#include "exception/report/files/report_files.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <sstream>

#include "exception/base/options/option_bits.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

std::atomic<bool> screenshotTaken{false};

std::string LogNamePart(const TZivovaDuvModuleOptions& options) {
    // Environment references are expanded before the folder part is cut, so a path held in a
    // variable leaves only the file name.
    return ExtractFileName(ExpandEnvironmentVars(options.GetLogFileName()));
}

bool Has(const TZivovaDuvModuleOptions& options, std::uint16_t flag) {
    return (options.AttachOptions() & flag) != 0;
}

}  // namespace

std::string GetLogCopyFileName(const TZivovaDuvModuleOptions& options, const std::string& folder) {
    return folder + LogNamePart(options);
}

std::string GetScreenshotFileName(const TZivovaDuvModuleOptions& options,
                                  const std::string& folder) {
    return Has(options, kAttachScreenshot) ? folder + "Screenshot.png" : std::string();
}

std::string GetTakenScreenshotFileName(const TZivovaDuvModuleOptions& options) {
    return ScreenshotTaken() ? GetScreenshotFileName(options) : std::string();
}

void DeleteTakenScreenshot(const TZivovaDuvModuleOptions& options) {
    const std::string fileName = GetTakenScreenshotFileName(options);
    if (!fileName.empty()) {
        // unlink's result is ignored; the flag is cleared below whether or not a file was there.
        unlink(fileName.c_str());
    }
    SetScreenshotTaken(false);
}

std::string GetLastHTMLPageFileName(const TZivovaDuvModuleOptions& options,
                                    const std::string& folder) {
    return Has(options, kAttachLastHTMLPage) ? folder + "LastHTMLPage.html" : std::string();
}

std::string GetXMLFileName(const TZivovaDuvModuleOptions& options, const std::string& folder) {
    return Has(options, kAttachXMLCopy) ? folder + ChangeFileExt(LogNamePart(options), ".xml")
                                        : std::string();
}

std::string GetZipFileName(const std::string& folder) {
    return folder + "BugReport.zip";
}

std::string GetTempBinFileName(std::uint32_t moduleId) {
    // pid 4096 and ModuleId 17 give 00001000 then 00000011, each padded to eight hex digits, so
    // the modules of one process get distinct names.
    return GetTempFolder() + IntToHex(static_cast<std::uint64_t>(getpid()), 8) +
           IntToHex(moduleId, 8) + ".bin";
}

void SetScreenshotTaken(bool taken) {
    screenshotTaken = taken;
}

bool ScreenshotTaken() {
    return screenshotTaken;
}

std::string MakeUniqueFileName(std::string_view fileName, std::uint16_t attachOptions,
                               std::string_view computerName, const std::tm& exceptionTime) {
    const std::string name = ExtractFileName(fileName);
    const std::string extension = ExtractFileExt(name);
    // Strips the part that ExtractFileExt returns, so the suffixes go between the name and the
    // extension; the computer suffix always comes before the time suffix.
    std::string base = name.substr(0, name.size() - extension.size());
    if ((attachOptions & kAttachNamesWithComputer) != 0) {
        base += "__" + std::string(computerName);
    }
    if ((attachOptions & kAttachNamesWithTime) != 0) {
        char stamp[32];
        // The format gives fourteen characters for a four-digit year, well within the 32-byte
        // buffer.
        std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &exceptionTime);
        base += "__" + std::string(stamp);
    }
    return base + extension;
}

void SaveLastHTMLPage(const TZivovaDuvModuleOptions& options, std::string_view text,
                      const std::string& folder) {
    const std::string fileName = GetLastHTMLPageFileName(options, folder);
    if (!fileName.empty()) {
        WriteTextFile(fileName, text);
    }
}

std::string LoadTextFile(const std::string& fileName) {
    if (fileName.empty()) {
        return {};
    }
    // An empty name, as the getters return for switched-off files, is answered without touching
    // the file system.
    return ReadWholeFile(fileName).value_or(std::string());
}

void SplitToStrings(std::string_view text, std::vector<std::string>& list,
                    std::string_view separators) {
    for (const std::string& piece : SplitString(text, separators)) {
        std::string trimmed = Trim(piece);
        if (!trimmed.empty()) {
            list.push_back(std::move(trimmed));
        }
    }
}

std::string GetCapturedHTMLPageFileName(const TZivovaDuvModuleOptions& options,
                                        const TReportFilesPlace& place) {
    // The place's flag and the attach option must both hold; either one missing gives an empty
    // name.
    return place.HTMLPageCaptured ? GetLastHTMLPageFileName(options, place.Folder) : std::string();
}

std::vector<std::string> GetAttachmentsList(bool forEmail, const TZivovaDuvModuleOptions& options,
                                            const TReportFilesPlace& place) {
    std::vector<std::string> list;
    SplitToStrings(options.AdditionalFiles(), list, ";");
    // An e-mail whose text already carries the report skips the log copy; every other send gets
    // it.
    if (!forEmail || !options.AppendReportToMessage()) {
        list.push_back(GetLogCopyFileName(options, place.Folder));
    }
    // Empty names from switched-off or untaken files are dropped; additional files keep their
    // given order and are not checked for duplicates.
    for (const std::string& name :
         {place.ScreenshotTaken ? GetScreenshotFileName(options, place.Folder) : std::string(),
          GetCapturedHTMLPageFileName(options, place), GetXMLFileName(options, place.Folder)}) {
        if (!name.empty()) {
            list.push_back(name);
        }
    }
    return list;
}

}  // namespace zivovaduv
