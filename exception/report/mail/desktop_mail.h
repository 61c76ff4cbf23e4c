#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "exception/report/mail/mime_message.h"

// Mail through the user's own mail program: "xdg-email" opens a new message with the
// attachments, "xdg-open" hands a mailto address to whatever the desktop has for it.
namespace zivovaduv {

// Opens the mail program's new message to Recipients with Subject, Body and the existing
// files of Files and ExtraFiles, each linked under its display name in the process's
// private folder. Subject and body have environment variables expanded; a body too long for
// the program's command line (a report appended to it) goes as the attached file
// "Message.txt" instead. A program that cannot start or ends with a non-zero code is recorded
// as eeEmailMAPIError, naming the program.
bool SendMAPIMail(const std::vector<std::string>& recipients, std::string_view subject,
                  std::string_view body, const std::vector<std::string>& files,
                  const std::vector<std::string>& extraFiles,
                  const TDisplayNameFunction& displayName);

// SendMAPIMail for recipients separated by "," or ";".
bool SendMAPIMailTo(std::string_view recipients, std::string_view subject, std::string_view body,
                    const std::vector<std::string>& files, const TDisplayNameFunction& displayName);

// SendMAPIMailTo of File alone, under its own name, with no body: the library's mail service.
bool SendFileWithDesktopMail(const std::string& address, const std::string& subject,
                             const std::string& file);

// Opens "mailto:" Recipients with Subject and Body followed by the report text; failures
// are recorded as eeEmailShellError, naming the program.
bool SendShellMail(std::string_view recipients, std::string_view subject, std::string_view body,
                   std::string_view reportText);

// Keeps "-", digits, ASCII letters and every byte of 128 or more; writes any other byte as
// "%" and two upper-case hexadecimal digits.
std::string EncodeMailtoText(std::string_view text);

}  // namespace zivovaduv
