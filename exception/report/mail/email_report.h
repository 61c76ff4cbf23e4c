#pragma once

#include <string>
#include <vector>

#include "exception/report/mail/mail_environment.h"

namespace zivovaduv {

// The send pipeline's side of e-mail delivery: the events, the files and the texts of the
// report being sent.
class TEmailReportHost : public TMailEnvironment {
  public:
    enum class TEmailAction { SendingEmail, SentEmail };

    // Raises the action event with the execute flag; returns the flag as handlers left it.
    virtual bool ActionNotify(TEmailAction action, bool execute) = 0;
    // Raises the error event of a failed attempt (action "sent e-mail") with the retry flag
    // cleared; returns it as handlers left it.
    virtual bool ErrorNotify() = 0;
    // The attachment list (by now the one zip file).
    virtual std::vector<std::string> AttachedFiles() const = 0;
    // What the report sends, appended to the message when the options ask for it.
    virtual std::string TextToSend() const = 0;
    // The report text, appended to a mailto message.
    virtual std::string ReportText() const = 0;
};

// Sends the report mail the way EmailSendMode says: 2 and 3 by the SMTP client (through
// SMTPHost, or to each recipient's mail exchanger), any other through the mail program
// with the mailto handler as its fallback. Handlers of the action event may veto the
// sending; handlers of the error event may ask for another attempt. True when the last
// attempt went through.
bool SendEmailReport(TEmailReportHost& host);

}  // namespace zivovaduv
