/*
 * Hands the report mail to the desktop's mail tools by running them as child processes.
 * SendMAPIMail builds the xdg-email command line: a UTF-8 subject, the body either inline or as an
 * attached file, each existing attachment linked under its display name, and then the recipients.
 * SendMAPIMailTo and SendFileWithDesktopMail feed it simpler inputs. SendShellMail instead builds
 * a mailto address, percent-encoded by EncodeMailtoText, and passes it to xdg-open. Both routes
 * record a failed start or a non-zero exit through SetZivovaDuvError and return false.
 */
#include "exception/report/mail/desktop_mail.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "exception/base/utils/last_error.h"
#include "exception/base/utils/library_text.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/mail/child_process.h"
#include "exception/report/mail/smtp_sender.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kMailProgram = "xdg-email";
// One argument of a program may hold at most 128 KiB; a longer body goes as a file.
constexpr std::size_t kLongestBodyArgument = 32 * 1024;
constexpr std::string_view kLongBodyFileName = "Message.txt";

// The file under its display name, so that the mail program attaches it so named: a hard
// link in the private folder, or a copy where no link can be made. The file itself when
// neither works.
std::string LinkUnderDisplayName(const std::string& fileName, const std::string& displayName) {
    const std::string folder = GetTempFolder();
    if (folder.empty() || displayName.empty()) {
        return fileName;
    }
    // Links and the long body share the "mail" subfolder, so a later call with the same display
    // name replaces the earlier link.
    const std::string linkFolder = folder + "mail" + PathDelim;
    const std::string link = linkFolder + ExtractFileName(displayName);
    std::error_code error;
    std::filesystem::create_directories(linkFolder, error);
    // An old link of the same name is removed first, because neither create_hard_link nor
    // copy_file overwrites an existing file; removing a name that does not exist sets no error.
    std::filesystem::remove(link, error);
    std::filesystem::create_hard_link(fileName, link, error);
    // A hard link can fail, for example across file systems; a copy is then tried instead.
    if (error) {
        error.clear();
        std::filesystem::copy_file(fileName, link, error);
    }
    return error ? fileName : link;
}

// The body as a file in the private folder, for a body too long to be one argument of the
// mail program; empty when it cannot be written.
std::string BodyFile(const std::string& body) {
    const std::string folder = GetTempFolder();
    if (folder.empty()) {
        return {};
    }
    const std::string fileFolder = folder + "mail" + PathDelim;
    const std::string fileName = fileFolder + std::string(kLongBodyFileName);
    std::error_code error;
    std::filesystem::create_directories(fileFolder, error);
    // The trunc flag replaces the body left by any earlier call; a file that could not be opened
    // shows up through fail() after close.
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    file.write(body.data(), static_cast<std::streamsize>(body.size()));
    file.close();
    return file.fail() ? std::string() : fileName;
}

// What the mail program's failure is recorded as.
std::string MailProgramFailure(const std::string& program, const TChildOutcome& outcome) {
    if (!outcome.Started) {
        // strerror turns the errno value from posix_spawnp into words, for example ENOENT when the
        // program is not on PATH.
        return "Cannot start \"" + program + "\": " + std::strerror(outcome.StartError) + ".";
    }
    // A program ended by a signal is reported here with exit code -1.
    return "\"" + program + "\" ended with exit code " + std::to_string(outcome.ExitCode) + ".";
}

}  // namespace

bool SendMAPIMail(const std::vector<std::string>& recipients, std::string_view subject,
                  std::string_view body, const std::vector<std::string>& files,
                  const std::vector<std::string>& extraFiles,
                  const TDisplayNameFunction& displayName) {
    std::vector<std::string> arguments = {
        "--utf8", "--subject", Cp1252ToUtf8(SqueezeControlChars(ExpandEnvironmentVars(subject)))};
    // The body is measured after conversion, in UTF-8 bytes: 20,000 accented characters become
    // 40,000 bytes and so go as a file.
    const std::string bodyText = Cp1252ToUtf8(ExpandEnvironmentVars(body));
    std::string bodyFile;
    if (bodyText.size() <= kLongestBodyArgument) {
        arguments.push_back("--body");
        arguments.push_back(bodyText);
    } else if (bodyFile = BodyFile(bodyText); bodyFile.empty()) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeEmailMAPIError,
                          "Cannot write the message for \"" + std::string(kMailProgram) + "\".");
        return false;
    }
    if (!bodyFile.empty()) {
        arguments.push_back("--attach");
        arguments.push_back(bodyFile);
    }
    auto attach = [&](const std::string& name) {
        const std::string fileName = ExpandEnvironmentVars(name);
        // Names that expand to nothing, or to a file that does not exist, are left out without an
        // error.
        if (!fileName.empty() && FileExists(fileName)) {
            const std::string fullName = std::filesystem::absolute(fileName).string();
            arguments.push_back("--attach");
            arguments.push_back(LinkUnderDisplayName(fullName, displayName(fullName)));
        }
    };
    for (const std::string& fileName : files) {
        attach(fileName);
    }
    for (const std::string& fileName : extraFiles) {
        attach(fileName);
    }
    // Recipients go last, as plain operands after the options; unlike the subject and body, they
    // get no environment expansion.
    for (const std::string& recipient : recipients) {
        arguments.push_back(Cp1252ToUtf8(recipient));
    }

    const TChildOutcome outcome = RunAndWait(std::string(kMailProgram), arguments);
    if (!outcome.Started || outcome.ExitCode != 0) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeEmailMAPIError,
                          MailProgramFailure(std::string(kMailProgram), outcome));
        return false;
    }
    return true;
}

bool SendMAPIMailTo(std::string_view recipients, std::string_view subject, std::string_view body,
                    const std::vector<std::string>& files,
                    const TDisplayNameFunction& displayName) {
    return SendMAPIMail(SplitRecipients(recipients), subject, body, files, {}, displayName);
}

bool SendFileWithDesktopMail(const std::string& address, const std::string& subject,
                             const std::string& file) {
    // No body and no extra files; the one attachment travels under its bare file name.
    return SendMAPIMailTo(address, subject, {}, {file},
                          [](const std::string& name) { return ExtractFileName(name); });
}

bool SendShellMail(std::string_view recipients, std::string_view subject, std::string_view body,
                   std::string_view reportText) {
    // Recipients are inserted without encoding. The report text follows the body after three line
    // breaks and is encoded with it, so its CR LF pairs become %0D%0A.
    const std::string url =
        "mailto:" + ExpandEnvironmentVars(recipients) +
        "?Subject=" + EncodeMailtoText(ExpandEnvironmentVars(subject)) + "&Body=" +
        EncodeMailtoText(ExpandEnvironmentVars(body) + "\r\n\r\n\r\n" + std::string(reportText));
    const TChildOutcome outcome = RunAndWait("xdg-open", {url});
    if (!outcome.Started || outcome.ExitCode != 0) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeEmailShellError,
                          MailProgramFailure("xdg-open", outcome));
        return false;
    }
    return true;
}

std::string EncodeMailtoText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Example: "Re: x" becomes "Re%3A%20x"; bytes of 128 or more pass through unchanged, not
        // converted to UTF-8.
        if (c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
            (c >= 'a' && c <= 'z') || byte >= 128) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

}  // namespace zivovaduv
