/*
 * Decides where a server's answer sends the connection and resolves that target against the
 * current page. FindRedirect reads the status and headers, and FollowRedirect passes the Location
 * through LocationPath and SplitPage before merging the result into the page.
 */
#include "exception/report/web/http_redirect.h"

#include "exception/base/utils/strings.h"
#include "exception/report/web/curl_transfer.h"

namespace zivovaduv {

TPageText SplitPage(std::string_view page) {
    TPageText parts;
    // The query is cut off first, so that a "/" inside it is not taken as the end of the folder.
    const std::size_t question = page.find('?');
    if (question != std::string_view::npos) {
        parts.Query = page.substr(question);
        page = page.substr(0, question);
    }
    const std::size_t slash = page.rfind('/');
    if (slash != std::string_view::npos) {
        parts.Folder = page.substr(0, slash + 1);
        parts.File = page.substr(slash + 1);
    } else {
        parts.File = page;
    }
    return parts;
}

std::string LocationPath(std::string_view location) {
    const std::size_t scheme = location.find("://");
    if (scheme == std::string_view::npos) {
        return std::string(location);
    }
    const std::size_t slash = location.find('/', scheme + 3);
    return slash == std::string_view::npos ? "/" : std::string(location.substr(slash));
}

THTTPRedirect FindRedirect(std::int32_t statusCode, std::string_view rawHeaders) {
    THTTPRedirect redirect;
    redirect.StatusCode = statusCode;
    if (statusCode == 301 || statusCode == 302 || statusCode == 303) {
        redirect.Location = FindHeaderValue(rawHeaders, "Location");
        // A 301 or 303 reports its Location but leaves Repeat false.
        redirect.Repeat = statusCode == 302 && !redirect.Location.empty();
    } else if (statusCode == 200) {
        const std::string refresh = FindHeaderValue(rawHeaders, "Refresh");
        // The search for "url=" is case-sensitive.
        const std::size_t url = refresh.find("url=");
        if (url != std::string::npos) {
            redirect.Location = Trim(std::string_view(refresh).substr(url + 4));
            redirect.Repeat = !redirect.Location.empty();
            redirect.StatusCode = 302;
        }
    }
    return redirect;
}

TPageText FollowRedirect(const TPageText& page, std::string_view location) {
    const TPageText target = SplitPage(LocationPath(location));
    TPageText next = page;
    next.Query = target.Query;
    next.File = target.File;
    // A target with no folder keeps the page's own; from Folder "/bt/", the Location "x/p.php"
    // gives Folder "/bt/x/" and File "p.php".
    if (!target.Folder.empty()) {
        next.Folder = target.Folder.front() == '/' ? target.Folder : page.Folder + target.Folder;
    }
    return next;
}

}  // namespace zivovaduv
