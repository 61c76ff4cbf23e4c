/*
 * Files a report in Mantis through its pages. It logs in, selects the project, searches for the
 * exception's text, then either submits the advanced report form with the file, or opens the found
 * bug's update form and posts it back with its title counter raised. Every request reads fields
 * from the page left by the one before it, so the order of requests cannot change. The first
 * failing step returns its code.
 */
#include "exception/report/trackers/tracker_senders.h"
#include "exception/report/web/html_form.h"

namespace zivovaduv {

TBugTrackerResult THTTPMantisSendReport::Dialogue(THTTPConnectionBase& c,
                                                  const TBugReportValues& values,
                                                  THTTPResponse& response) {
    c.Progress(hpLogin, 0);
    c.StartRequest("login.php", TRequestKind::PostUrlEncoded);
    c.AddField("return", "login_select_proj_page.php");
    c.AddField("username", values.UserID);
    c.AddField("password", values.Password);
    // The login counts as done only on the project-selection page that carries a project_id field.
    if (!c.Execute(response, false) ||
        !c.PageIs("login_select_proj_page.php", "name=\"project_id\"")) {
        return btLogin;
    }

    c.Progress(hpSelectProject, 0);
    c.StartRequest("set_project.php", TRequestKind::PostUrlEncoded);
    // The project is chosen by its visible text in the selection list.
    c.AddOptionByText("project_id", values.Project);
    // The selection counts as done when my_view_page.php lists the project as option text that
    // follows a ">" or a space.
    if (!c.Execute(response, false) ||
        !(c.PageIs("my_view_page.php", ">" + values.Project + "</option>") ||
          c.PageIs("my_view_page.php", " " + values.Project + "</option>"))) {
        return btProject;
    }

    c.Progress(hpSearching, 0);
    c.StartRequest("view_all_set.php?f=3", TRequestKind::PostUrlEncoded);
    c.AddField("type", "1");
    c.AddField("page_number", "1");
    c.AddField("view_type", "simple");
    c.AddField("search", BugReportSearchText(values));
    // The result page counts when it carries either the reset button or the "[Reset Filter]" link.
    if (!c.Execute(response, false) ||
        !(c.PageIs("view_all_bug_page.php", "name=\"reset_query_button\"") ||
          c.PageIs("view_all_bug_page.php", "[Reset Filter]"))) {
        return btSearch;
    }

    // No update link in the results means no earlier report, so a new one is entered.
    if (!c.PageIs("", "bug_update_page.php?bug_id=")) {
        c.StartRequest("bug_report_advanced_page.php", TRequestKind::Get);
        // The advanced form must offer a file input, since the report may carry an attachment.
        if (!c.Execute(response, false) || !c.PageIs("", "name=\"file\" type=\"file\"")) {
            return btInsert;
        }
        c.StartRequest("bug_report.php", TRequestKind::PostMultipart);
        c.AddInputField("m_id");
        c.AddInputField("project_id");
        // Assignee and category are picked by their visible text in the form's lists.
        c.AddOptionByText("handler_id", values.AssignTo);
        c.AddOptionByText("category", values.Category);
        c.AddField("reproducibility", "10");
        c.AddSelectedField("severity");
        c.AddSelectedField("priority");
        c.AddInputField("platform");
        c.AddInputField("os");
        c.AddInputField("os_build");
        c.AddInputField("build");
        c.AddField("summary", BugReportTitle(values));
        c.AddField("description", values.ExceptionMessage);
        c.AddField("steps_to_reproduce", "");
        c.AddField("additional_info", "");
        c.AddField("view_state", "10");
        c.AddInputField("report_stay");
        if (!values.Attachment.empty()) {
            c.AddFile("file=" + values.Attachment);
        }
        if (!c.Execute(response, true) || !c.PageIs("bug_report.php", "href=\"view.php?id=")) {
            return btInsert;
        }
        return btSent;
    }

    c.Progress(hpModifying, 0);
    // The found bug's id, searched for from the cell of the bug marked open.
    const std::string bugId = c.ExtractAfter("<td class=\"center\"><u><a title=\"open\">", 1,
                                             "bug_update_page.php?bug_id=");
    c.StartRequest("bug_update_page.php", TRequestKind::Get);
    c.AddField("bug_id", bugId);
    if (!c.Execute(response, false) || !c.PageIs("", "name=\"severity\"")) {
        return btModify;
    }
    c.StartRequest("bug_update.php", TRequestKind::PostUrlEncoded);
    // A false answer means the counter is at its limit: the bug stays as it is and the result
    // counts as sent.
    if (!c.IncrementTitleCounter("summary")) {
        return btSent;
    }
    // A status of 80 or 90 gives btClosed before anything is posted; a missing status reads as
    // empty and the update goes on.
    const std::string status = FindSelectedValue(c.LastResponse().Body, "status").value_or("");
    if (status == "80" || status == "90") {
        return btClosed;
    }
    c.AddField("bug_id", bugId);
    c.AddInputField("update_mode");
    for (const char* name : {"category", "severity", "reproducibility", "reporter_id", "view_state",
                             "handler_id", "priority", "resolution"}) {
        c.AddSelectedField(name);
    }
    // The text fields are resent as the update page shows them.
    for (const char* name : {"description", "additional_information", "bugnote_text"}) {
        c.AddTextareaField(name);
    }
    if (!c.Execute(response, true) || !c.PageIs("bug_update.php", "href=\"view.php?id=")) {
        return btModify;
    }
    return btSent;
}

}  // namespace zivovaduv
