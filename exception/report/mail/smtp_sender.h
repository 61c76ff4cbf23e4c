#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/mail/mail_environment.h"
#include "exception/report/mail/send_progress.h"

namespace zivovaduv {

// One report mail for the built-in SMTP client.
struct TSMTPMessage {
    // Deliver straight to each recipient's mail exchanger instead of Host.
    bool UseMX = false;
    std::string From;
    std::string Host;
    std::vector<std::string> Files;
    std::vector<std::string> ExtraFiles;
    std::string Body;
    std::string Subject;
    // Separated by "," or ";".
    std::string Recipients;
    std::string Password;
    std::string UserID;
    std::uint16_t Port = 25;
};

// One conversation per recipient; true when at least one mail went through. Each step waits
// only as long as NetDeadlines allow. Failures are recorded as the library's last error
// (eeEmailSMTPError) with the whole conversation, and shown by the reason alone; the
// send-progress dialog is asked to close at the end.
bool SendSMTPMessages(const TSMTPMessage& message, TMailEnvironment& environment);

// One conversation with Message.Host for Recipient. Subject and body are taken as they are.
bool SendSMTPMessage(const TSMTPMessage& message, std::string_view recipient,
                     TMailEnvironment& environment, TSendStatus& status);

// Recipients separated by "," or ";", trimmed, empty pieces dropped.
std::vector<std::string> SplitRecipients(std::string_view recipients);

}  // namespace zivovaduv
