#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where a web server's answer sends the connection next, followed by hand as a browser does.
namespace zivovaduv {

// A page of the site split where a browser splits it.
struct TPageText {
    std::string Folder;  // up to and including the last "/"
    std::string File;
    std::string Query;  // from the "?" on
};

TPageText SplitPage(std::string_view page);

// A redirect to a full address of the site is taken as its path.
std::string LocationPath(std::string_view location);

struct THTTPRedirect {
    std::string Location;  // empty: the answer is the page itself
    bool Repeat = false;   // the page is asked for again there (a 302, a refresh)
    // The status the connection reports: a refresh to another page counts as a 302.
    std::int32_t StatusCode = 0;
};

// The Location of a 301, 302 or 303 answer, or the "url=" of a 200 answer's Refresh header.
THTTPRedirect FindRedirect(std::int32_t statusCode, std::string_view rawHeaders);

// The page a redirect to Location leads to from Page: a folder relative to the page's own, as
// a browser resolves it.
TPageText FollowRedirect(const TPageText& page, std::string_view location);

}  // namespace zivovaduv
