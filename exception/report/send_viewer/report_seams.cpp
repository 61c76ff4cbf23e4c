/*
 * Replaces three of the global host seams with the report side's services, so shared utilities can
 * name the OS, mail a file and show message boxes. The message box seam tries the viewer first and
 * keeps the previous seam as its fallback.
 */
#include "exception/report/send_viewer/report_seams.h"

#include "exception/base/utils/host_seams.h"
#include "exception/base/utils/paths.h"
#include "exception/report/mail/desktop_mail.h"
#include "exception/report/send_viewer/viewer_message_box.h"
#include "exception/report/sysinfo/os_info.h"

namespace zivovaduv {

void InstallReportSeams(TViewerChannel& viewer) {
    TZivovaDuvHostSeams& seams = HostSeams();
    seams.OSName = GetOSTypeText;
    seams.SendMailWithAttachment = [](const std::string& address, const std::string& subject,
                                      const std::string& file) {
        // No body text; the single file is attached and shown under its bare name.
        return SendMAPIMailTo(address, subject, {}, {file},
                              [](const std::string& name) { return ExtractFileName(name); });
    };
    // The old seam is copied at install time and the viewer is held by reference.
    seams.MessageBox = [&viewer, fallback = seams.MessageBox](const std::string& caption,
                                                              const std::string& text,
                                                              TMessageBoxKind kind) {
        // An empty answer means the viewer is not running or did not answer, so the earlier seam
        // decides.
        if (const std::optional<bool> answer = ShowViewerMessageBox(viewer, caption, text, kind)) {
            return *answer;
        }
        return fallback(caption, text, kind);
    };
}

}  // namespace zivovaduv
