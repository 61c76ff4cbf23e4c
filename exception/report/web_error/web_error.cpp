/*
 * Builds and sends the HTML error page that a CGI program answers a failing request with.
 * BuildHTMLPage fills the template, and ShowWebErrorPage decides whether the page needs its own
 * back button. SendWebErrorPage then writes a status-500 head and the page to standard output.
 * Only the CGI test can answer yes, and the page is sent only when it does.
 */
#include "exception/report/web_error/web_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "exception/base/options/customized_texts.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/paths.h"
#include "exception/base/utils/strings.h"
#include "exception/report/text/report_text.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kHTMLTag = "<%HTML_TAG%>";
// Index of the customised text used as the page title when the template has none.
constexpr int kTitleText = 3;
constexpr std::string_view kOkButton =
    "<br><input type=button value=\"Ok\" OnClick=\"history.go(-1)\" "
    "style=\"width:75;height:25;z-index:100;font-style:normal;font-size:10pt;"
    "text-decoration:none;\">";
// The status a failed request answers with: the error page is no successful response.
constexpr std::string_view kStatusText = "Status: 500 Error\r\n";

// Rewrites every occurrence of Tag, in any case, exactly as Tag.
std::string NormaliseTag(std::string_view text, std::string_view tag) {
    // Searches an upper-cased copy but copies from the original, so text outside the tag keeps its
    // case: "<%html_tag%>" becomes "<%HTML_TAG%>", which the replacement in BuildHTMLPage then
    // finds. The search resumes past each match, so matches never overlap.
    const std::string upperText = UpperCase(text);
    const std::string upperTag = UpperCase(tag);
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = upperText.find(upperTag); at != std::string::npos;
         at = upperText.find(upperTag, from)) {
        result.append(text.substr(from, at - from)).append(tag);
        from = at + tag.size();
    }
    result.append(text.substr(from));
    return result;
}

bool HasTitle(std::string_view page) {
    // Both tags may be in any case, and the closing one must come after the opening one; "<title
    // lang=x>" does not count, so a title is added.
    const std::string upper = UpperCase(page);
    const std::size_t open = upper.find("<TITLE>");
    return open != std::string::npos && upper.find("</TITLE>", open) != std::string::npos;
}

bool WriteAll(int fd, std::string_view bytes) {
    // Loops because write may take only part of the bytes. An interrupted write is retried, while
    // an error or a write of zero bytes fails.
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool IsCGIApplication() {
    return std::getenv("REQUEST_METHOD") != nullptr;
}

bool IsWinCGIApplication() {
    return false;
}

bool IsISAPIApplication() {
    return false;
}

bool IsIntraWebApplication() {
    return false;
}

bool IsWebApplication() {
    return IsCGIApplication() || IsWinCGIApplication() || IsISAPIApplication() ||
           IsIntraWebApplication();
}

std::string BuildHTMLPage(const TZivovaDuvModuleOptions& options, std::string_view reportText,
                          bool withOkButton, std::uint32_t reportId,
                          std::string_view lastHTMLPage) {
    // The tag is normalised and the title added before the ID comment, so the comment ends up
    // first; reportId 255 gives "000000FF". The report text is HTML-escaped before the button is
    // added, so the button stays markup.
    std::string page = Trim(options.HTMLLayout());
    if (page.empty()) {
        page = DefaultHTMLLayout();
    }
    page = NormaliseTag(page, kHTMLTag);
    if (!HasTitle(page)) {
        page = "<title>" + options.Text(kTitleText) + "</title>" + page;
    }
    page = "<!-- ZivovaDuv ID: " + IntToHex(reportId, 8) + " -->" + page;
    std::string body = HTMLEncode(reportText);
    if (withOkButton) {
        body += kOkButton;
    }
    // Every occurrence of the tag receives the body; a template without the tag leaves the text
    // out, and only lastHTMLPage follows.
    page = FastReplaceAll(page, kHTMLTag, body);
    page += lastHTMLPage;
    return page;
}

std::string CGIResponseHead(std::size_t pageLength) {
    // Content-Length counts the page alone; the head ends in the blank line that separates it from
    // the page.
    return std::string(kStatusText) + "Content-Type: text/html\r\n" +
           "Content-Length: " + std::to_string(pageLength) + "\r\n" + "Content:\r\n\r\n";
}

bool SendWebErrorPage(std::string_view page) {
    if (!IsCGIApplication()) {
        return false;
    }
    if (!WriteAll(STDOUT_FILENO, CGIResponseHead(page.size()) + std::string(page))) {
        SetZivovaDuvError(TZivovaDuvErrorCode::eeShowError, "CGI: Cannot write in the ouput file.");
        return false;
    }
    return true;
}

bool ShowWebErrorPage(const TZivovaDuvModuleOptions& options, std::string_view message,
                      std::uint32_t reportId) {
    const std::string body = MessageHeader(options) + std::string(message);
    std::string page = BuildHTMLPage(options, body, false, reportId, "");
    // The first page holds the escaped message, so only the template can supply the button markup;
    // when it does, that page is kept, so the page carries no second button.
    if (UpperCase(page).find(UpperCase(kOkButton)) == std::string::npos) {
        page = BuildHTMLPage(options, body, true, reportId, "");
    }
    return SendWebErrorPage(page);
}

}  // namespace zivovaduv
