/*
 * Delivers the report mail over SMTP, one connection per recipient. SendSMTPMessages expands the
 * subject and body once and splits the recipients; for each recipient it optionally looks up the
 * mail exchanger, then calls SendSMTPMessage. That call greets the server, logs in when
 * credentials are set, and sends the envelope and the prepared message. Both share a TSendStatus
 * that numbers the recipients in the dialog's status line and drives its bar, and errors go to
 * SetZivovaDuvError.
 */
#include "exception/report/mail/smtp_sender.h"

#include <time.h>
#include <unistd.h>

#include <chrono>

#include "exception/base/crypto/base64.h"
#include "exception/base/errors.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/strings.h"
#include "exception/report/mail/mime_message.h"
#include "exception/report/net/client_smtp.h"
#include "exception/report/net/mx_lookup.h"
#include "exception/report/net/net_deadlines.h"

namespace zivovaduv {

namespace {

constexpr int kTextMessage = 111;
constexpr int kTextResolvingDNS = 112;
constexpr int kTextConnecting = 114;
constexpr int kTextConnected = 115;
constexpr int kTextSending = 116;

std::string LocalHostName() {
    char name[251] = {};
    // One byte less than the buffer is offered, so a truncated name still ends in the zeroed last
    // byte; on failure the greeting carries an empty name.
    if (gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

// Milliseconds since the machine started, in 32 bits.
std::uint32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // The 32-bit value wraps about every 49.7 days of uptime.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

// A login line: the Base64 of Text, or an empty line for an empty text, which the command
// sender would not send at all.
std::string LoginLine(std::string_view text) {
    return Base64EncodeString(text) + "\r\n";
}

// The conversation goes to the log; the user is shown why it ended, which is what comes
// before it.
void RecordSMTPError(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    if (own == nullptr) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeEmailSMTPError, "General 'SMTP' error.");
        return;
    }
    const std::string message = "[SMTP] " + own->Message();
    // The shorter text ends where "\r\nSocket log:" starts; without that marker, substr keeps the
    // whole message.
    SetZivovaDuvError(TZivovaDuvErrorCode::eeEmailSMTPError, message,
                      message.substr(0, message.find("\r\nSocket log:")));
}

}  // namespace

std::vector<std::string> SplitRecipients(std::string_view recipients) {
    std::vector<std::string> list;
    // Example: "a@x; ,b@y" gives a@x and b@y; the blank piece is dropped.
    for (const std::string& piece : SplitString(recipients, ",;")) {
        std::string address = Trim(piece);
        if (!address.empty()) {
            list.push_back(std::move(address));
        }
    }
    return list;
}

bool SendSMTPMessage(const TSMTPMessage& message, std::string_view recipient,
                     TMailEnvironment& environment, TSendStatus& status) {
    const TZivovaDuvModuleOptions& options = environment.Options();
    status.SetSendStatus(options.Text(kTextConnecting));
    try {
        // Each call opens its own connection, with a limit on each reply and, through
        // EndConversationBy, on the conversation as a whole.
        TZivovaDuvClientSMTP smtp(message.Host, message.Port, NetDeadlines().ReplyMs);
        smtp.EndConversationBy(std::chrono::steady_clock::now() +
                               std::chrono::milliseconds(NetDeadlines().ConversationMs));
        smtp.Connect();
        const std::string from = FromHeader(message.From, environment.OwnerName());
        const std::string envelope = EnvelopeAddress(from);
        const std::string body = BuildMessageBody(
            message.Body,
            BuildAttachmentParts(message.Files, message.ExtraFiles, [&](const std::string& file) {
                return environment.DisplayFileName(file);
            }));

        status.SetSendStatus(options.Text(kTextConnected));
        // With no user and no password, the plain HELO greeting is used. If either is set, EHLO
        // and AUTH LOGIN are used, each login line answered by 334 until the password draws 235.
        if (message.UserID.empty() && message.Password.empty()) {
            smtp.SendCommand("HELO " + LocalHostName(), {250});
            smtp.SendCommand("RSET", {250});
        } else {
            smtp.SendCommand("EHLO " + LocalHostName(), {250});
            smtp.SendCommand("RSET", {250});
            smtp.SendCommand("AUTH LOGIN", {334});
            smtp.SendCommand(LoginLine(message.UserID), {334});
            smtp.SendCommand(LoginLine(message.Password), {235}, "********");
        }
        smtp.SendCommand("MAIL FROM:<" + envelope + ">", {250});

        status.SetSendStatus(options.Text(kTextSending));
        // The prepared text ends in CR LF from the closing boundary, so the appended "." stands on
        // a line of its own and ends the data.
        const std::string text =
            PrepareDataText(BuildMessageText(environment.MailDate(), from, message.Subject,
                                             recipient, TickCount(), body)) +
            ".";
        // 251 is accepted too: the server takes the mail for a recipient that is not local.
        smtp.SendCommand("RCPT TO:<" + SqueezeControlChars(recipient) + ">", {250, 251});
        smtp.SendCommand("DATA", {354});
        if (status.Window().IsOpen()) {
            smtp.OnProgress = [&](TZivovaDuvClientSocket&, std::size_t position,
                                  std::size_t total) {
                status.SetTransferProgress(position, total);
            };
        }
        const bool sent = smtp.SendCommand(text, {250});
        // The callback captures status by reference, so it is dropped as soon as the data is sent.
        smtp.OnProgress = nullptr;
        status.Window().DestroyModeless();
        return sent;
    } catch (const std::exception& error) {
        RecordSMTPError(error);
        return false;
    }
}

bool SendSMTPMessages(const TSMTPMessage& message, TMailEnvironment& environment) {
    TSendStatus status(environment.ProgressWindow(), environment.Options().Text(kTextMessage));
    // Each recipient's send uses this copy; in MX mode its host and cleared login carry over to
    // the next recipient.
    TSMTPMessage expanded = message;
    expanded.Subject = ExpandEnvironmentVars(message.Subject);
    expanded.Body = ExpandEnvironmentVars(message.Body);
    bool result = false;
    try {
        const std::vector<std::string> recipients = SplitRecipients(message.Recipients);
        for (std::size_t i = 0; i < recipients.size(); ++i) {
            status.SetSendProgress(0);
            status.SetMessage(i + 1, recipients.size());
            if (message.UseMX) {
                status.SetSendStatus(environment.Options().Text(kTextResolvingDNS));
                // A mail exchanger takes no login.
                expanded.UserID.clear();
                expanded.Password.clear();
                try {
                    expanded.Host = ResolveMXRecord(recipients[i], NetDeadlines().ReplyMs);
                } catch (const std::exception& error) {
                    // Only this recipient is lost; the others may still be reached.
                    RecordSMTPError(error);
                    continue;
                }
            }
            // The send is written before the || so it still runs after an earlier success; the
            // result is true when any recipient got the mail.
            result = SendSMTPMessage(expanded, recipients[i], environment, status) || result;
        }
    } catch (const std::exception& error) {
        // An error that escapes SendSMTPMessage's own handling ends the loop and reports failure,
        // even after earlier successes.
        RecordSMTPError(error);
        result = false;
    }
    // The dialog is closed whichever way the loop ends.
    status.CloseSendDialog();
    return result;
}

}  // namespace zivovaduv
