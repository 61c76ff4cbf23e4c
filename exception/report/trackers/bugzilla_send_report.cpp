/*
 * Files a report in Bugzilla through its ordinary web pages: it logs in, searches every bug for
 * the exception's search text, then either enters a new bug and attaches the file, or reopens the
 * found bug's form and posts it back with its title counter raised. All requests run on one
 * connection that keeps the last response. PageIs and ExtractAfter, and the calls that add a field
 * by name alone, work on that page, so each request is built right after fetching the page that
 * holds its form. The first failing step's code is returned.
 */
#include "exception/report/trackers/tracker_senders.h"
#include "exception/report/web/html_form.h"

namespace zivovaduv {

namespace {

// ExtractAfter starts its search for the found bug's id at this bug-list cell.
constexpr const char* kBugListCell = "<td style=\"white-space: nowrap\">";

}  // namespace

TBugTrackerResult THTTPBugzillaSendReport::Dialogue(THTTPConnectionBase& c,
                                                    const TBugReportValues& values,
                                                    THTTPResponse& response) {
    c.Progress(hpLogin, 0);
    c.StartRequest("enter_bug.cgi", TRequestKind::PostUrlEncoded);
    c.AddField("project", values.Project);
    c.AddField("Bugzilla_login", values.UserID);
    c.AddField("Bugzilla_password", values.Password);
    // A failed request or an unexpected page ends the dialogue as a login failure.
    if (!c.Execute(response, false) || !c.PageIs("enter_bug.cgi", "", "relogin.cgi")) {
        return btLogin;
    }

    c.Progress(hpSearching, 0);
    c.StartRequest("buglist.cgi", TRequestKind::Get);
    c.AddField("query_format", "specific");
    c.AddField("order", "relevance desc");
    c.AddField("bug_status", "__all__");
    c.AddField("product", values.Project);
    c.AddField("content", BugReportSearchText(values));
    // The search counts as done only on buglist.cgi with a query link on the page.
    if (!c.Execute(response, false) || !c.PageIs("buglist.cgi", "href=\"query.cgi?")) {
        return btSearch;
    }

    // No link to a bug in the results means no earlier report of this exception, so a new bug is
    // entered.
    if (!c.PageIs("", "show_bug.cgi?id=")) {
        c.StartRequest("enter_bug.cgi", TRequestKind::Get);
        c.AddField("product", values.Project);
        // Without the post_bug form the product cannot take new bugs, which is reported as
        // btProject.
        if (!c.Execute(response, false) || !c.PageIs("", "action=\"post_bug.cgi\"")) {
            return btProject;
        }
        // Apart from assignee, title, comment and form name, the fields take the values the
        // enter_bug form already holds.
        c.StartRequest("post_bug.cgi", TRequestKind::PostUrlEncoded);
        c.AddInputField("product");
        for (const char* name : {"version", "component", "rep_platform", "op_sys", "priority",
                                 "bug_severity", "target_milestone"}) {
            c.AddSelectedField(name);
        }
        c.AddInputField("bug_status");
        c.AddField("assigned_to", values.AssignTo);
        for (const char* name :
             {"qa_contact", "cc", "estimated_time", "deadline", "bug_file_loc"}) {
            c.AddInputField(name);
        }
        c.AddField("short_desc", BugReportTitle(values));
        c.AddField("comment", values.ExceptionMessage);
        for (const char* name : {"keywords", "dependson", "blocked"}) {
            c.AddInputField(name);
        }
        c.AddField("form_name", "enter_bug");
        if (!c.Execute(response, true) || !c.PageIs("post_bug.cgi", "show_bug.cgi?id=")) {
            return btInsert;
        }
        // The new bug's id comes from the response's "id" input; when it is missing, the
        // attachment is posted with an empty bug id.
        const std::string bugId = FindInputValue(c.LastResponse().Body, "id").value_or("");
        c.StartRequest("attachment.cgi", TRequestKind::PostMultipart);
        c.AddField("bugid", bugId);
        c.AddField("action", "insert");
        c.AddField("description", "FILE");
        c.AddField("contenttypemethod", "list");
        c.AddField("contenttypeselection", "application/octet-stream");
        c.AddField("contenttypeentry", "");
        for (const char* name : {"flag_type-1", "flag_type-2", "flag_type-3", "flag_type-4"}) {
            c.AddField(name, "X");
        }
        // The multipart form carries the file, the fixed content type and the flag fields, each
        // set to "X".
        c.AddField("comment", "");
        // The form goes out even without a file: its data part then names none.
        c.AddFile("data=" + values.Attachment);
        if (!c.Execute(response, true) || !c.PageIs("attachment.cgi", "attachment.cgi")) {
            return btInsert;
        }
        return btSent;
    }

    // The id of the bug that the search found.
    const std::string bugId = c.ExtractAfter(kBugListCell, 5, "show_bug.cgi?id=");
    c.StartRequest("show_bug.cgi", TRequestKind::Get);
    c.AddField("id", bugId);
    if (!c.Execute(response, false) || !c.PageIs("", "name=\"form_name\"")) {
        return btModify;
    }
    c.StartRequest("process_bug.cgi", TRequestKind::PostUrlEncoded);
    // A false answer means the title counter is at its limit: the bug is left as it is and the
    // result still counts as sent.
    if (!c.IncrementTitleCounter("short_desc")) {
        return btSent;
    }
    // A reopen choice on the bug's page means the bug is closed, so nothing is posted.
    if (c.PageIs("", "value=\"reopen\"")) {
        return btClosed;
    }
    for (const char* name : {"delta_ts", "longdesclength", "id", "alias"}) {
        c.AddInputField(name);
    }
    for (const char* name : {"product", "component", "rep_platform", "op_sys", "version",
                             "priority", "bug_severity", "target_milestone"}) {
        c.AddSelectedField(name);
    }
    for (const char* name :
         {"newcc", "cc", "qa_contact", "bug_file_loc", "status_whiteboard", "keywords"}) {
        c.AddInputField(name);
    }
    c.AddField("flag_type-6", "X");
    for (const char* name : {"requestee_type-6", "dependson", "blocked"}) {
        c.AddInputField(name);
    }
    // The comment is resent from the page's textarea, and the other fields keep their current
    // values.
    c.AddTextareaField("comment");
    c.AddField("knob", "none");
    c.AddSelectedField("resolution");
    for (const char* name : {"dup_id", "assigned_to", "form_name"}) {
        c.AddInputField(name);
    }
    // Only a process_bug.cgi page that links back to the bug counts as an update.
    if (!c.Execute(response, true) || !c.PageIs("process_bug.cgi", "show_bug.cgi?id=")) {
        return btModify;
    }
    return btSent;
}

}  // namespace zivovaduv
