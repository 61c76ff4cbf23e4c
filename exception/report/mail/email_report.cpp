/*
 * Chooses a delivery route for one report mail and repeats it while error handlers ask for another
 * attempt. SendOnce builds the body from the options and goes by SMTP for send modes 2 and 3; for
 * any other mode it tries xdg-email and then a mailto link. SendEmailReport wraps SendOnce in the
 * action and error events.
 */
#include "exception/report/mail/email_report.h"

#include "exception/base/options/option_bits.h"
#include "exception/report/mail/desktop_mail.h"
#include "exception/report/mail/smtp_sender.h"

namespace zivovaduv {

namespace {

constexpr std::uint8_t kModeSMTPServer = 2;
constexpr std::uint8_t kModeSMTPDirect = 3;

bool SendOnce(TEmailReportHost& host) {
    const TZivovaDuvModuleOptions& options = host.Options();
    const std::uint8_t mode = options.EmailSendMode();
    std::string body = options.EmailMessage();
    if (options.AppendReportToMessage()) {
        body += "\r\n\r\n\r\n" + host.TextToSend();
    }
    if (mode == kModeSMTPServer || mode == kModeSMTPDirect) {
        host.ProgressWindow().Show((options.AttachOptions() & kAttachSendInThread) == 0 ? 1 : 0);
        TSMTPMessage message;
        // Mode 3 sends straight to each recipient's mail exchanger; mode 2 goes through SMTPHost.
        message.UseMX = mode == kModeSMTPDirect;
        message.From = options.SMTPFrom();
        message.Host = options.SMTPHost();
        message.Files = host.AttachedFiles();
        message.Body = body;
        message.Subject = options.EmailSubject();
        message.Recipients = options.EmailRecipients();
        message.Password = options.SMTPPassword();
        message.UserID = options.SMTPUserID();
        message.Port = options.SMTPPort();
        return SendSMTPMessages(message, host);
    }
    if (SendMAPIMail(SplitRecipients(options.EmailRecipients()), options.EmailSubject(), body,
                     host.AttachedFiles(), {},
                     [&](const std::string& file) { return host.DisplayFileName(file); })) {
        return true;
    }
    // The mailto fallback takes the bare EmailMessage plus ReportText, whether or not
    // AppendReportToMessage is set.
    return SendShellMail(options.EmailRecipients(), options.EmailSubject(), options.EmailMessage(),
                         host.ReportText());
}

}  // namespace

bool SendEmailReport(TEmailReportHost& host) {
    using enum TEmailReportHost::TEmailAction;
    if (!host.ActionNotify(SendingEmail, true)) {
        return false;
    }
    bool sent = false;
    do {
        sent = SendOnce(host);
    } while (!sent && host.ErrorNotify());
    host.ActionNotify(SentEmail, sent);
    return sent;
}

}  // namespace zivovaduv
