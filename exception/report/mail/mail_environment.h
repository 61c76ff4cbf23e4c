#pragma once

#include <string>

#include "exception/base/options/module_options.h"
#include "exception/report/mail/send_progress.h"

namespace zivovaduv {

// What mail delivery takes from the rest of the library: the options in force, the report
// file names, the system's data and the send-progress dialog.
class TMailEnvironment {
  public:
    virtual ~TMailEnvironment() = default;
    // The processing copy while an exception is processed, else the running module's.
    virtual const TZivovaDuvModuleOptions& Options() const = 0;
    // The name a file travels under, with the unique suffixes the options ask for.
    virtual std::string DisplayFileName(const std::string& fileName) const = 0;
    // Shown before the sender's address when the options give a bare address: the
    // system's owner, else the logged-on user.
    virtual std::string OwnerName() const = 0;
    // Now, as the "Date:" header writes it.
    virtual std::string MailDate() const = 0;
    virtual TSendProgressWindow& ProgressWindow() = 0;
};

}  // namespace zivovaduv
