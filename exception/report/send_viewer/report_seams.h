#pragma once

#include "exception/report/viewer_channel/viewer_channel.h"

namespace zivovaduv {

// Gives the shared utilities the report side's real services; the exception processing calls
// it once at start-up, after starting Viewer and before any exception is processed:
//  - OSName: the distribution's name (GetOSTypeText);
//  - SendMailWithAttachment: the user's mail program with the file attached (SendMAPIMailTo);
//  - MessageBox: shown by Viewer while it runs, otherwise by the message box that was in
//    place before the call (by default none, answered no).
// Viewer must outlive every use of the seams, or ResetHostSeams must be called before it goes.
// The send-progress seam is not among them: each TReportSender provides it while it lives.
void InstallReportSeams(TViewerChannel& viewer);

}  // namespace zivovaduv
