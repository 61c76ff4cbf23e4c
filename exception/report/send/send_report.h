#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "exception/report/send/send_dialogs.h"
#include "exception/report/send/send_host.h"
#include "exception/report/send/send_job.h"

namespace zivovaduv {

// Packs Files into a new ZipFile, each under its bare name, encrypted with a non-empty
// Password; an empty list makes no zip.
void ZipAttachments(const std::string& zipFile, const std::string& password,
                    const std::vector<std::string>& files);

// The pipeline of one report, on the calling thread; the caller holds the send lock. Writes
// the report's files into the job's folder, packs one zip, sends it by e-mail and then by the
// web with their events, vetoes and retries, copies the report to the clipboard and keeps the
// zip when that failed (as the options say), and tells the user the outcome. True when every
// step that ran went through.
bool RunSendPipeline(TSendJob& job, TSendHost& host, TSendDialogs& dialogs,
                     std::chrono::milliseconds progressWait);

}  // namespace zivovaduv
