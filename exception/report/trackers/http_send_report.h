#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "exception/report/web/http_connection.h"
#include "exception/report/web/http_response.h"

// Filing the report in a web bug tracker by driving its ordinary pages like a browser.
namespace zivovaduv {

// What Send answers; the pipeline turns it into a message.
enum TBugTrackerResult : std::uint8_t {
    btSent = 0,    // filed, updated, or left alone at the counter limit
    btClosed = 1,  // the matching report is already closed
    btUnknown = 2,
    btLogin = 3,
    btProject = 4,
    btSearch = 5,
    btInsert = 6,
    btModify = 7,
};

struct TBugReportValues {
    std::string Version;  // the program's version text
    std::string ExceptionClass;
    std::string TrackerIDField;  // "ID=" and the tracker ID, or empty
    std::string Attachment;      // path of the report zip, or empty
    std::string AssignTo;
    std::string Category;
    std::string Project;
    std::string Password;
    std::string UserID;
    std::string ProxyURL;
    std::string TrackerURL;
    std::string ExceptionID;
    std::string ExceptionMessage;
};

// "[v<version> - 1]: <class> (<id>)", the title of a new report; its "1" counts occurrences.
std::string BugReportTitle(const TBugReportValues& values);
// "<class> (<id>)", what finds an earlier report of the same exception.
std::string BugReportSearchText(const TBugReportValues& values);

// Makes the connection a sender talks through (not yet opened).
using THTTPConnectionFactory = std::function<std::unique_ptr<THTTPConnectionBase>(
    std::string_view url, std::string_view proxy)>;

class THTTPSendReport {
  public:
    explicit THTTPSendReport(THTTPConnectionFactory connectionClass);
    virtual ~THTTPSendReport() = default;

    void SetConnectionClass(THTTPConnectionFactory connectionClass);

    // Runs the whole dialogue on an opened connection; the first failing step decides.
    TBugTrackerResult Send(const TBugReportValues& values, THTTPResponse& response);

  protected:
    virtual TBugTrackerResult Dialogue(THTTPConnectionBase& connection,
                                       const TBugReportValues& values, THTTPResponse& response) = 0;

  private:
    THTTPConnectionFactory FConnectionClass;
};

enum class TBugTracker : std::uint8_t { Bugzilla = 4, FogBugz = 5, Mantis = 6 };

std::unique_ptr<THTTPSendReport> MakeBugTrackerSender(TBugTracker tracker,
                                                      THTTPConnectionFactory connectionClass);

// Creates the response and the sender, runs Send and frees both. A connection that cannot
// be opened or closed, or anything else thrown, gives btUnknown.
TBugTrackerResult SendHTTPReport(const THTTPConnectionFactory& connectionClass, TBugTracker tracker,
                                 const TBugReportValues& values);

}  // namespace zivovaduv
