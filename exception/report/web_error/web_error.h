#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exception/base/options/module_options.h"

// The error page a web-server program returns to the browser in place of its normal
// response, since nobody sits at the server to see a dialog. On Linux the only kind of
// web-server program is a CGI program: WinCGI, ISAPI extensions and the IntraWeb framework
// do not exist here, so their tests always answer no.
namespace zivovaduv {

// Every program on Linux has standard streams, so any program started by a web server with
// "REQUEST_METHOD" in its environment is a CGI program.
bool IsCGIApplication();
bool IsWinCGIApplication();
bool IsISAPIApplication();
bool IsIntraWebApplication();
bool IsWebApplication();

// The page: the options' HTMLLayout (trimmed; the default template when empty) with a title
// from customised text 3 when it has none, the "ZivovaDuv ID" comment with ReportId, and
// ReportText (HTML-escaped, with a button back to the previous page when asked) wherever
// "<%HTML_TAG%>" stands; LastHTMLPage, the program's own output so far, is appended.
std::string BuildHTMLPage(const TZivovaDuvModuleOptions& options, std::string_view reportText,
                          bool withOkButton, std::uint32_t reportId, std::string_view lastHTMLPage);

// The CGI response head for a page of PageLength bytes, status 500.
std::string CGIResponseHead(std::size_t pageLength);

// Sends Page with its head to the standard output of a CGI program. False when the program
// is no CGI program, and, with the library's last error set, when the write fails.
bool SendWebErrorPage(std::string_view page);

// The error page of a web-server program in place of a dialog: the message header (text 4
// and a blank line) and Message in the page, with the button back to the previous page
// unless the template holds one, sent as the response. ReportId is the report's identifier
// (2.7). False when no page could be sent.
bool ShowWebErrorPage(const TZivovaDuvModuleOptions& options, std::string_view message,
                      std::uint32_t reportId);

}  // namespace zivovaduv
