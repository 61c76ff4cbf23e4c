#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exception/report/log/log_session.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// What the send pipeline needs of the exception processing: its events, raised through the
// processing's context, and its program-wide state. Handlers see Options, the send's own copy
// of the options, and may change it (a send mode set to 0 skips that step).
class TSendHost {
  public:
    virtual ~TSendHost() = default;

    // The action event: Execute comes in as the pipeline set it; a handler may clear it.
    virtual void ActionNotify(TZivovaDuvActionType action, bool& execute,
                              TZivovaDuvModuleOptions& options) = 0;
    // The error event after a failed attempt: Retry comes in false; a handler may set it.
    virtual void ErrorNotify(TZivovaDuvActionType action, bool& retry,
                             TZivovaDuvModuleOptions& options) = 0;
    // The attached-files request: handlers may add or remove full paths.
    virtual void AttachedFilesRequest(std::vector<std::string>& files,
                                      TZivovaDuvModuleOptions& options) = 0;
    // The custom web fields request: "name=value" lines.
    virtual std::vector<std::string> CustomWebFieldsRequest(TZivovaDuvModuleOptions& options) = 0;

    // False in a service or a web-server program: no window may be shown.
    virtual bool WindowsMayBeShown() = 0;
    virtual void CopyTextToClipboard(const std::string& text) = 0;

    // Asks for the program's end after the report: 1 terminate, 2 restart.
    virtual void SetTerminateApplication(std::uint8_t action) = 0;
    // The TerminateAction in force when the program's end was asked for; none otherwise.
    virtual std::optional<std::uint8_t> RequestedTermination() = 0;
    // Ends the program, starting it again first when Restart.
    virtual void TerminateApplication(bool restart) = 0;
    // When the latest reported exceptions happened, oldest first.
    virtual std::vector<std::chrono::system_clock::time_point> RecentExceptionTimes() = 0;
};

}  // namespace zivovaduv
