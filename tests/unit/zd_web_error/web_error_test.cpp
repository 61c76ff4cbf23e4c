/*
 * Tests the error page a web program returns. BuildHTMLPage fills the layout template from the
 * options with an ID comment, the escaped message and an optional Ok button. SendWebErrorPage
 * writes that page with a Status 500 head on the standard output, but only when REQUEST_METHOD
 * marks the process as CGI. Output is captured by pointing file descriptor 1 at a temporary file.
 */
#include "exception/report/web_error/web_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exception/base/utils/last_error.h"

namespace zivovaduv {
namespace {

// Follows each copy of the message when the button is asked for.
constexpr std::string_view kButton =
    "<br><input type=button value=\"Ok\" OnClick=\"history.go(-1)\" "
    "style=\"width:75;height:25;z-index:100;font-style:normal;font-size:10pt;"
    "text-decoration:none;\">";

TEST(TBuildHTMLPageTest, FillsTheTemplateByteForByte) {
    struct TCase {
        const char* Layout;
        bool WithButton;
        const char* LastPage;
        std::string Expected;
    };
    // In every case the ID 0x1A2B becomes eight upper-case hex digits in the leading comment. In
    // the message, & and < are escaped and the CRLF becomes <br> plus CRLF; the two spaces become
    // &nbsp;&nbsp; while single spaces stay. The layout's leading spaces and trailing CRLF are
    // dropped.
    const TCase cases[] = {
        // A title of its own is kept; the tag is found in any case.
        {"  <html><head><TITLE>Falha</TITLE></head><body><%html_tag%></body></html>\r\n", false, "",
         "<!-- ZivovaDuv ID: 00001A2B --><html><head><TITLE>Falha</TITLE></head><body>"
         "Erro &amp; falha&lt;1&gt;<br>\r\nlinha&nbsp;&nbsp;2</body></html>"},
        // Without a title the caption text becomes one; every tag takes the body and the
        // program's own output so far follows the page.
        {"<p><%HTML_TAG%></p><%HTML_TAG%>", true, "<b>parcial</b>",
         "<!-- ZivovaDuv ID: 00001A2B --><title>Error occurred</title><p>Erro &amp; "
         "falha&lt;1&gt;<br>\r\nlinha&nbsp;&nbsp;2" +
             std::string(kButton) + "</p>Erro &amp; falha&lt;1&gt;<br>\r\nlinha&nbsp;&nbsp;2" +
             std::string(kButton) + "<b>parcial</b>"},
        // A "</title>" without an opening tag is no title.
        {"</title><%HTML_TAG%>", false, "",
         "<!-- ZivovaDuv ID: 00001A2B --><title>Error occurred</title></title>Erro &amp; "
         "falha&lt;1&gt;<br>\r\nlinha&nbsp;&nbsp;2"},
    };
    for (const TCase& c : cases) {
        // Options are made fresh for each case, so no layout carries over.
        TZivovaDuvModuleOptions options("/srv/cgi-bin/pedidos", false);
        options.SetHTMLLayout(c.Layout);
        EXPECT_EQ(
            BuildHTMLPage(options, "Erro & falha<1>\r\nlinha  2", c.WithButton, 0x1A2B, c.LastPage),
            c.Expected)
            << c.Layout;
    }
}

TEST(TBuildHTMLPageTest, EmptyLayoutTakesTheDefaultTemplate) {
    TZivovaDuvModuleOptions options("/srv/cgi-bin/pedidos", false);
    // A layout of spaces only counts as empty.
    options.SetHTMLLayout("   ");
    const std::string page = BuildHTMLPage(options, "x", false, 0xFFFFFFFF, "");
    // rfind from position 0 returns 0 only when the page starts with that text; 0xFFFFFFFF shows
    // the widest ID.
    EXPECT_EQ(page.rfind("<!-- ZivovaDuv ID: FFFFFFFF --><title>Error occurred</title><html>", 0),
              0u);
    EXPECT_NE(page.find("size=\"2\">\r\n            x\r\n          </font>"), std::string::npos);
}

class TCGIOutputTest : public ::testing::Test {
  protected:
    // REQUEST_METHOD is cleared before and after each test so that no setting leaks into another,
    // and the last error is cleared so that checks see only this test's error.
    void SetUp() override {
        unsetenv("REQUEST_METHOD");
        ClearZivovaDuvError();
    }
    void TearDown() override { unsetenv("REQUEST_METHOD"); }

    // Runs Send with the standard output going to a file and returns what it received. The
    // file is the process's own: ctest runs the cases of this suite side by side.
    template <typename TSend>
    std::string CaptureStdout(TSend send, bool& result) {
        const std::string name =
            ::testing::TempDir() + "cgi_stdout_" + std::to_string(getpid()) + ".txt";
        // Flushing first keeps output already buffered from landing in the file; fd 1 is saved and
        // restored around the call, and the file's own descriptor is closed once dup2 has copied
        // it.
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDOUT_FILENO);
        close(file);
        result = send();
        dup2(saved, STDOUT_FILENO);
        close(saved);
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::remove(name.c_str());
        return text.str();
    }
};

TEST_F(TCGIOutputTest, OnlyAProgramStartedWithARequestMethodIsAWebApplication) {
    EXPECT_FALSE(IsCGIApplication());
    EXPECT_FALSE(IsWebApplication());
    setenv("REQUEST_METHOD", "GET", 1);
    EXPECT_TRUE(IsCGIApplication());
    EXPECT_TRUE(IsWebApplication());
    // A request method alone makes only the CGI kind true.
    EXPECT_FALSE(IsWinCGIApplication());
    EXPECT_FALSE(IsISAPIApplication());
    EXPECT_FALSE(IsIntraWebApplication());
}

TEST_F(TCGIOutputTest, SendsTheBuiltPageWithItsHeadAndStatus500) {
    setenv("REQUEST_METHOD", "POST", 1);
    struct TCase {
        const char* Layout;
        std::string Expected;
    };
    // 78 counts 31 bytes of ID comment, 26 of the layout's head, 14 of escaped message with the á
    // as two bytes, and 7 of </html>; 87 replaces the head with the 29-byte default title and the
    // 6-byte <html>.
    const TCase cases[] = {
        {"<html><title>Falha</title><%HTML_TAG%></html>",
         "Status: 500 Error\r\nContent-Type: text/html\r\nContent-Length: 78\r\n"
         "Content:\r\n\r\n"
         "<!-- ZivovaDuv ID: 0000BEEF --><html><title>Falha</title>Olá &lt;b&gt;</html>"},
        {"<html><%HTML_TAG%></html>",
         "Status: 500 Error\r\nContent-Type: text/html\r\nContent-Length: 87\r\n"
         "Content:\r\n\r\n"
         "<!-- ZivovaDuv ID: 0000BEEF --><title>Error occurred</title><html>Olá &lt;b&gt;</html>"},
    };
    for (const TCase& c : cases) {
        TZivovaDuvModuleOptions options("/srv/cgi-bin/pedidos", false);
        options.SetHTMLLayout(c.Layout);
        const std::string page = BuildHTMLPage(options, "Olá <b>", false, 0xBEEF, "");
        bool sent = false;
        EXPECT_EQ(CaptureStdout([&] { return SendWebErrorPage(page); }, sent), c.Expected);
        EXPECT_TRUE(sent);
    }
}

TEST_F(TCGIOutputTest, OutsideCGISendsNothing) {
    bool sent = true;
    // Without REQUEST_METHOD nothing reaches the standard output and the result is false.
    EXPECT_EQ(CaptureStdout([] { return SendWebErrorPage("<p>x</p>"); }, sent), "");
    EXPECT_FALSE(sent);
}

TEST_F(TCGIOutputTest, AStandardOutputThatRefusesWritesIsAFailure) {
    setenv("REQUEST_METHOD", "GET", 1);
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    // Standard output is reopened read-only, so every write to it fails.
    const int readOnly = open("/dev/null", O_RDONLY);
    dup2(readOnly, STDOUT_FILENO);
    close(readOnly);
    const bool sent = SendWebErrorPage("<p>x</p>");
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_FALSE(sent);
    // The failure shows both in the result and in the recorded error message.
    EXPECT_EQ(LastZivovaDuvError().Message, "CGI: Cannot write in the ouput file.");
}

}  // namespace
}  // namespace zivovaduv
