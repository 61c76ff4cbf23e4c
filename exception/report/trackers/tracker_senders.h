/*
 * The three tracker senders. Each keeps the base constructor and supplies only its own Dialogue,
 * the sequence of pages that Send runs between opening and closing the connection.
 */
#pragma once

#include "exception/report/trackers/http_send_report.h"

namespace zivovaduv {

class THTTPMantisSendReport : public THTTPSendReport {
  public:
    using THTTPSendReport::THTTPSendReport;

  protected:
    TBugTrackerResult Dialogue(THTTPConnectionBase& connection, const TBugReportValues& values,
                               THTTPResponse& response) override;
};

class THTTPBugzillaSendReport : public THTTPSendReport {
  public:
    using THTTPSendReport::THTTPSendReport;

  protected:
    TBugTrackerResult Dialogue(THTTPConnectionBase& connection, const TBugReportValues& values,
                               THTTPResponse& response) override;
};

class THTTPFogBugzSendReport : public THTTPSendReport {
  public:
    using THTTPSendReport::THTTPSendReport;

  protected:
    TBugTrackerResult Dialogue(THTTPConnectionBase& connection, const TBugReportValues& values,
                               THTTPResponse& response) override;
};

}  // namespace zivovaduv
