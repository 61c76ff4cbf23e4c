/*
 * Tests the web helpers a report sender uses: splitting and building address strings,
 * percent-encoding, multipart boundaries, HTML entity decoding and form field lookup. It also
 * covers the set-up of an HTTP connection and the mapping of libcurl errors to numbered messages.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "exception/report/web/html_form.h"
#include "exception/report/web/http_connection.h"
#include "exception/report/web/internet_errors.h"
#include "exception/report/web/web_url.h"

namespace zivovaduv {
namespace {

TEST(SplitWebURL, PartsOfTheAddress) {
    struct Case {
        std::string URL;
        TWebURLParts Expected;
    };
    // Surrounding spaces are trimmed and a port may follow the path. The user runs to the first
    // colon and the password to the last @. A missing scheme stays empty, and 99999 is not taken
    // as a port but stays in the path, leaving port 0.
    const std::vector<Case> cases{
        {"http://host/upload.php", {"http", "", "", "host", "upload.php", 0}},
        {"  https://host:8081  ", {"https", "", "", "host", "", 8081}},
        {"http://host:8081/site/", {"http", "", "", "host", "site/", 8081}},
        // BuildWebURL puts the port at the very end.
        {"http://host/site/:8080", {"http", "", "", "host", "site/", 8080}},
        {"http://u:p@host/a/b.php:99", {"http", "u", "p", "host", "a/b.php", 99}},
        {"ftp://us@r:p:w!@ftp.example/in", {"ftp", "us@r", "p:w!", "ftp.example", "in", 0}},
        {"http://user@host", {"http", "user", "", "host", "", 0}},
        {"host/page", {"", "", "", "host", "page", 0}},
        {"http://host/page:99999", {"http", "", "", "host", "page:99999", 0}},
    };
    for (const Case& c : cases) {
        const TWebURLParts parts = SplitWebURL(c.URL);
        EXPECT_EQ(parts.Scheme, c.Expected.Scheme) << c.URL;
        EXPECT_EQ(parts.User, c.Expected.User) << c.URL;
        EXPECT_EQ(parts.Password, c.Expected.Password) << c.URL;
        EXPECT_EQ(parts.Host, c.Expected.Host) << c.URL;
        EXPECT_EQ(parts.Path, c.Expected.Path) << c.URL;
        EXPECT_EQ(parts.Port, c.Expected.Port) << c.URL;
    }
}

TEST(BuildWebURL, RoundTripsThroughSplit) {
    EXPECT_EQ(BuildWebURL("http://host/site/", "", "", ""), "http://host/site/");
    // An empty password still leaves its colon, and the port is added after the path.
    EXPECT_EQ(BuildWebURL("http://host/site/", "me", "", "81"), "http://me:@host/site/:81");
    EXPECT_EQ(BuildWebURL("host", "", "pw", ""), ":pw@host");
    EXPECT_EQ(BuildWebURL("", "", "", "8080"), ":8080");
    // An @ in the user and a colon in the password survive the split because of where the first
    // colon and the last @ fall.
    const TWebURLParts parts = SplitWebURL(BuildWebURL("http://host/bt/", "a@b", "c:d", "8443"));
    EXPECT_EQ(parts.User, "a@b");
    EXPECT_EQ(parts.Password, "c:d");
    EXPECT_EQ(parts.Host, "host");
    EXPECT_EQ(parts.Path, "bt/");
    EXPECT_EQ(parts.Port, 8443);
}

TEST(EncodeURLText, OnlyLettersAndDigitsStay) {
    // Each byte here other than a letter or digit becomes % followed by two upper-case hex digits,
    // e.g. space gives 20 and é gives E9.
    EXPECT_EQ(EncodeURLText("aZ09 -._~/\xE9"), "aZ09%20%2D%2E%5F%7E%2F%E9");
    EXPECT_EQ(EncodeURLText(""), "");
}

TEST(MultipartBoundary, DashesAndTwelveHexDigits) {
    // 27 dashes then 12 upper-case hex digits; two calls in a row must differ.
    const std::regex shape("-{27}[0-9A-F]{12}");
    const std::string first = MultipartBoundary();
    EXPECT_TRUE(std::regex_match(first, shape)) << first;
    EXPECT_NE(first, MultipartBoundary());
}

TEST(DecodeHTMLEntities, OnePass) {
    // &amp;lt; gives &lt; and not <, because decoded text is not read again.
    EXPECT_EQ(DecodeHTMLEntities("&amp;lt; &lt;b&gt; &quot;x&quot; a&nbsp;b"),
              "&lt; <b> \"x\" a b");
    // Each named or numeric reference becomes a single byte.
    EXPECT_EQ(DecodeHTMLEntities("Jos&eacute; &Ccedil;&atilde;o &AElig;&szlig;&#65;&#233;"),
              "Jos\xE9 \xC7\xE3o \xC6\xDF"
              "A\xE9");
    // Unknown names, bare ampersands and codes beyond one byte stay as written.
    EXPECT_EQ(DecodeHTMLEntities("a & b &bogus; &#8364; &#;"), "a & b &bogus; &#8364; &#;");
    // &#0000065; has one zero more than the &#000065; decoded below, so the longer reference stays
    // as written, as does a number too big for any integer.
    EXPECT_EQ(DecodeHTMLEntities("&#0000065; &#99999999999999999999;"),
              "&#0000065; &#99999999999999999999;");
    // The longest reference still reads after a run of bare ampersands.
    EXPECT_EQ(DecodeHTMLEntities("&&&#000065;&Aacute;"), "&&A\xC1");
}

// Mixes tag case, quoted and unquoted attributes, entities in values, a select with a selected
// option, one without, and an empty one.
constexpr const char* kPage =
    "<form><INPUT type=hidden NAME=token VALUE=abc>"
    "<input name='title' value=\"[v1 - 4]: it's &amp; more\">"
    "<input type=\"text\" name=\"username\" value=\"not this\"><input name=\"user\" value=\"me\">"
    "<textarea name=\"notes\" rows=3>line &lt;one&gt;</TEXTAREA>"
    "<select name=\"severity\"><option value=\"10\">minor</option>"
    "<option value=\"60\" selected>crash</option></select>"
    "<select name=\"handler\"><option value=\"1\">nobody</option>"
    "<option value=\"5\"> Jos&eacute; </option></select>"
    "<select name=\"empty\"></select></form>";

TEST(HTMLForm, ValuesOfTheNamedElements) {
    EXPECT_EQ(FindInputValue(kPage, "token"), "abc");
    // Names match in any case, and the value comes back with its entities decoded.
    EXPECT_EQ(FindInputValue(kPage, "TITLE"), "[v1 - 4]: it's & more");
    EXPECT_EQ(FindInputValue(kPage, "user"), "me");
    EXPECT_EQ(FindInputValue(kPage, "missing"), std::nullopt);
    EXPECT_EQ(FindTextareaValue(kPage, "notes"), "line <one>");
    EXPECT_EQ(FindSelectedValue(kPage, "severity"), "60");
    // Without a selected option the first one counts.
    EXPECT_EQ(FindSelectedValue(kPage, "handler"), "1");
    EXPECT_EQ(FindSelectedValue(kPage, "empty"), std::nullopt);
    EXPECT_EQ(FindOptionByText(kPage, "handler", "Jos\xE9"), "5");
    // No severity option has the text nobody, and the expected answer is that select's chosen
    // value, 60.
    EXPECT_EQ(FindOptionByText(kPage, "severity", "nobody"), "60");
}

TEST(HTTPConnectionSetUp, PortsSecurityAndProxy) {
    // For an HTTPS address the port is 443, the query is dropped and the site path ends in a
    // slash; a proxy given only as a port is not used.
    const THTTPConnectionBase secure("HTTPS://host/tracker/index.php?x=1", ":8080");
    EXPECT_TRUE(secure.Secure());
    EXPECT_EQ(secure.Port(), 443);
    EXPECT_EQ(secure.SitePath(), "/tracker/index.php/");
    EXPECT_FALSE(secure.ProxyInUse());

    const THTTPConnectionBase plain("http://host:8081", "proxy.local");
    EXPECT_FALSE(plain.Secure());
    EXPECT_EQ(plain.Port(), 8081);
    EXPECT_EQ(plain.SitePath(), "/");
    EXPECT_TRUE(plain.ProxyInUse());
    EXPECT_EQ(plain.ProxyHost(), "proxy.local");
    EXPECT_EQ(plain.ProxyPort(), 8080);
}

TEST(InternetErrors, TableRowsAndPreference) {
    EXPECT_EQ(InternetErrorMessage(12002), "The request has timed out.");
    EXPECT_EQ(InternetErrorMessage(12007), "The server name could not be resolved.");
    EXPECT_EQ(InternetErrorMessage(12112), "Passive mode is not available on the server.");
    EXPECT_EQ(InternetErrorMessage(12171), "The function failed due to a security check.");
    // A code with no row gives an empty text.
    EXPECT_EQ(InternetErrorMessage(12001), "");

    // The server's reply is kept as the text when there is one; otherwise the table's text for the
    // mapped code is used, and in the encoding case libcurl's own message.
    TInternetError error = MapCurlError(CURLE_LOGIN_DENIED, "530 Login incorrect.", "denied");
    EXPECT_EQ(error.Code, 12015);
    EXPECT_EQ(error.Text, "530 Login incorrect.");
    error = MapCurlError(CURLE_OPERATION_TIMEDOUT, "", "Timeout was reached");
    EXPECT_EQ(error.Code, 12002);
    EXPECT_EQ(error.Text, "The request has timed out.");
    error = MapCurlError(CURLE_BAD_CONTENT_ENCODING, "", "Unrecognized content encoding");
    EXPECT_EQ(error.Code, 12004);
    EXPECT_EQ(error.Text, "Unrecognized content encoding");
}

}  // namespace
}  // namespace zivovaduv
