/*
 * Integration tests of THTTPConnectionBase against a python web server that TPythonPeer starts for
 * each test. The server writes every request it receives to a numbered .req file in a fresh
 * folder. Each test opens a connection with Connect, builds a request with StartRequest, AddField
 * and AddFile, runs Execute, and then checks both the THTTPResponse and the raw request text that
 * Request reads back. The cases cover redirect chains, cookies, field encoding, multipart bodies,
 * progress steps and failures.
 */
#include "exception/report/web/http_connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exception/base/errors.h"
#include "exception/report/web/internet_errors.h"
#include "tests/integration/zd_web/python_peer.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

// VELKORAN_SOURCE_DIR must expand to a string literal, because it is joined to the path by literal
// concatenation.
const std::string kServer = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/web_server.py";

// A connection that records what it reports.
class TRecordingConnection : public THTTPConnectionBase {
  public:
    using THTTPConnectionBase::THTTPConnectionBase;
    // Records every progress call as a (step, percent) pair, in order, so tests can compare the
    // whole sequence.
    void Progress(std::uint8_t step, std::int32_t percent) override {
        Steps.emplace_back(step, percent);
    }
    std::vector<std::pair<int, int>> Steps;
};

class HTTPConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder is named by process id so that concurrent test processes do not share it.
        // remove_all first clears leftovers from an earlier run that had the same id.
        FFolder = fs::temp_directory_path() / ("zd_web_" + std::to_string(getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        // The server receives the folder as its argument. A port of 0 means it did not start.
        FPeer = std::make_unique<TPythonPeer>(kServer, std::vector<std::string>{FFolder});
        ASSERT_NE(FPeer->Port(), 0);
    }
    void TearDown() override {
        // The server is stopped before its folder is removed, so it is no longer writing into it.
        FPeer.reset();
        fs::remove_all(FFolder);
    }

    std::string SiteURL(const std::string& userInfo = "") const {
        return "http://" + userInfo + "127.0.0.1:" + std::to_string(FPeer->Port()) + "/site/";
    }
    std::unique_ptr<TRecordingConnection> Connect(const std::string& url) {
        return OpenHTTPConnection<TRecordingConnection>(url, ":8080");
    }
    // Request N (from 1) as the server wrote it.
    std::string Request(int n) const {
        // A missing file gives an empty string.
        std::ifstream file(FFolder / (std::to_string(n) + ".req"), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static std::string BodyOf(const std::string& request) {
        // The server writes header lines ending in a bare line feed, so the body starts after the
        // first "\n\n".
        return request.substr(request.find("\n\n") + 2);
    }
    int RequestCount() const {
        // Each request leaves one file in the folder, so the file count equals the request count.
        return static_cast<int>(std::distance(fs::directory_iterator(FFolder), {}));
    }

    fs::path FFolder;
    std::unique_ptr<TPythonPeer> FPeer;
};

TEST_F(HTTPConnectionTest, RedirectChainIsFollowedAndBodiesAccumulate) {
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    // hop3 redirects through hop2 and hop1 to final, four requests in all. Each page's body is
    // kept and joined by "|".
    connection->StartRequest("hop3.php", TRequestKind::PostUrlEncoded);
    connection->AddField("a", "1");
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.StatusText, "OK");
    EXPECT_EQ(response.PageName, "final.php");
    // Line breaks and tabs of the answer come back as blanks.
    EXPECT_EQ(response.Body, "moved3|moved2|moved1|final page  line two end");
    // The page name and the text are matched without regard to case, as FINAL.php and LINE TWO
    // show.
    EXPECT_TRUE(connection->PageIs("FINAL.php", "LINE TWO", "moved4"));
    EXPECT_FALSE(connection->PageIs("hop1.php", ""));
    EXPECT_EQ(connection->LastResponse().Body, response.Body);
    // The chain continues as GET without the form fields.
    EXPECT_EQ(Request(1).substr(0, Request(1).find('\n')), "POST /site/hop3.php");
    EXPECT_EQ(Request(2).substr(0, Request(2).find('\n')), "GET /site/hop2.php");
    EXPECT_EQ(Request(4).substr(0, Request(4).find('\n')), "GET /site/final.php");
    // The recorded header names are lower case, so the search uses that form.
    EXPECT_NE(Request(1).find("user-agent: ZivovaDuv\n"), std::string::npos);
}

TEST_F(HTTPConnectionTest, RefreshAbsoluteAndLineFeedOnlyRedirectsAreFollowed) {
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    connection->StartRequest("refresh.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_EQ(response.PageName, "final.php");
    // A refresh redirect costs two requests, and the waiting page's body is kept ahead of the
    // final one.
    EXPECT_EQ(response.Body, "wait|final page  line two end");
    EXPECT_EQ(Request(2).substr(0, Request(2).find('\n')), "GET /site/final.php");

    // Request numbers continue across Execute calls to the same server: absolute.php is request 3
    // and its redirect is request 4.
    connection->StartRequest("absolute.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    // The absolute redirect goes to another path and keeps its query string.
    EXPECT_EQ(Request(4).substr(0, Request(4).find('\n')), "GET /other/final.php?x=1");

    connection->StartRequest("line_feeds.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_EQ(response.PageName, "final.php");
    EXPECT_EQ(Request(6).substr(0, Request(6).find('\n')), "GET /site/final.php");
}

TEST_F(HTTPConnectionTest, ARedirectLoopFailsAfterTenHops) {
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    connection->StartRequest("loop.php", TRequestKind::Get);
    EXPECT_FALSE(connection->Execute(response, false));
    EXPECT_EQ(response.ErrorCode, kInternetInternalError);
    EXPECT_FALSE(response.ErrorText.empty());
    // The first request plus ten followed redirects make 11. The next redirect is refused instead
    // of being followed.
    EXPECT_EQ(RequestCount(), 11);
}

TEST_F(HTTPConnectionTest, CookiesLastAsLongAsTheConnection) {
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    connection->StartRequest("login.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    connection->StartRequest("whoami.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_EQ(response.Body, "cookie=session=abc123");

    // A new connection starts with no cookies, so the session cookie set by login.php is not sent.
    auto fresh = Connect(SiteURL());
    fresh->StartRequest("whoami.php", TRequestKind::Get);
    ASSERT_TRUE(fresh->Execute(response, false));
    EXPECT_EQ(response.Body, "cookie=");
}

TEST_F(HTTPConnectionTest, FieldsAreEncodedByRequestKind) {
    auto connection = Connect(SiteURL("us@r:p:w!@"));
    THTTPResponse response;
    connection->StartRequest("upload.php?fixed=1", TRequestKind::Get);
    connection->AddField("a name", "a value&more");
    ASSERT_TRUE(connection->Execute(response, false));
    // The URL already holds "?", so the fields are joined with "&". Spaces become %20 and "&"
    // becomes %26.
    EXPECT_EQ(Request(1).substr(0, Request(1).find('\n')),
              "GET /site/upload.php?fixed=1&a%20name=a%20value%26more");
    // The user information may hold "@", ":" and "!"; the password starts at the first ":".
    EXPECT_NE(Request(1).find("authorization: Basic dXNAcjpwOnch\n"), std::string::npos);

    connection->StartRequest("upload.php", TRequestKind::PostUrlEncoded);
    connection->AddField("a name", "a value");
    // A single byte above 0x7F, which must be encoded byte by byte as %E9.
    connection->AddField("b", "\xE9");
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_NE(Request(2).find("content-type: application/x-www-form-urlencoded\n"),
              std::string::npos);
    // In a url-encoded post only the values are percent-encoded: the name "a name" is sent as it
    // stands.
    EXPECT_EQ(BodyOf(Request(2)), "a name=a%20value&b=%E9");
}

TEST_F(HTTPConnectionTest, MultipartBodyIsExact) {
    const fs::path file = FFolder / "report.zip";
    // Six bytes, including a zero byte, so the string length is given explicitly. The exact body
    // check then shows that binary content is sent unchanged.
    std::ofstream(file, std::ios::binary) << std::string("PK\0\x01zip", 6);
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    connection->StartRequest("upload.php", TRequestKind::PostMultipart);
    connection->AddField("summary", "title");
    connection->AddFile("file=" + file.string());
    // A missing file still gets its own part, with an empty filename and no content.
    connection->AddFile("other=" + (FFolder / "missing.zip").string());
    ASSERT_TRUE(connection->Execute(response, false));
    const std::string request = Request(1);
    const std::string marker = "content-type: multipart/form-data; boundary=";
    const std::size_t at = request.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Takes the boundary as 39 characters long, read from the content-type header.
    const std::string boundary = request.substr(at + marker.size(), 39);
    // Parts are separated by CRLF, unlike the LF-ended lines of the recorded header.
    EXPECT_EQ(BodyOf(request),
              "--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"summary\";\r\n\r\ntitle\r\n--" +
                  boundary +
                  "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"report.zip\";"
                  "\r\nContent-Type: application/octet-stream\r\n\r\n" +
                  std::string("PK\0\x01zip", 6) + "\r\n--" + boundary +
                  "\r\nContent-Disposition: form-data; name=\"other\"; filename=\"\";"
                  "\r\nContent-Type: application/octet-stream\r\n\r\n\r\n--" +
                  boundary + "--\r\n");
}

TEST_F(HTTPConnectionTest, ProgressOfSendingAndReceiving) {
    auto connection = Connect(SiteURL());
    // Opening alone reports steps 0 and 1, both at 0 percent.
    EXPECT_EQ(connection->Steps, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
    connection->Steps.clear();
    THTTPResponse response;
    connection->StartRequest("echo.php", TRequestKind::PostUrlEncoded);
    // 9995 characters of value plus "data=" make a 10000-byte body. The reported 41 and 82 then
    // match 4096 and 8192 bytes sent, rounded.
    connection->AddField("data", std::string(9995, 'a'));
    ASSERT_TRUE(connection->Execute(response, true));
    ASSERT_GE(connection->Steps.size(), 6u);
    const std::vector<std::pair<int, int>> sending(connection->Steps.begin(),
                                                   connection->Steps.begin() + 4);
    EXPECT_EQ(sending, (std::vector<std::pair<int, int>>{{6, 41}, {6, 82}, {6, 100}, {6, 100}}));
    // Sending ends at step 6 with 100 percent, and step 7 at 0 percent closes the progress.
    EXPECT_EQ(connection->Steps[connection->Steps.size() - 2], std::make_pair(6, 100));
    EXPECT_EQ(connection->Steps.back(), std::make_pair(7, 0));

    connection->Steps.clear();
    connection->Close();
    // Close reports steps 8 and 9. A second Close throws EZivovaDuvError.
    EXPECT_EQ(connection->Steps, (std::vector<std::pair<int, int>>{{8, 0}, {9, 0}}));
    EXPECT_THROW(connection->Close(), EZivovaDuvError);
}

TEST_F(HTTPConnectionTest, FailuresKeepThePreviousPage) {
    auto connection = Connect(SiteURL());
    THTTPResponse response;
    connection->StartRequest("whoami.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));

    // A missing page is an answer like any other: the callers judge it.
    connection->StartRequest("nothing.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false));
    EXPECT_EQ(response.StatusCode, 404);
    EXPECT_EQ(response.StatusText, "Not Found");

    // A loopback port that nothing listens on, so the connection attempt fails.
    const std::uint16_t closed = ClosedLoopbackPort();
    auto dead = Connect("http://127.0.0.1:" + std::to_string(closed) + "/site/");
    dead->StartRequest("whoami.php", TRequestKind::Get);
    EXPECT_FALSE(dead->Execute(response, false));
    EXPECT_EQ(response.ErrorCode, kInternetCannotConnect);
    EXPECT_EQ(response.ErrorText, "The attempt to connect to the server failed.");
    // The failed connection has no body from any earlier page.
    EXPECT_TRUE(dead->LastResponse().Body.empty());
    // One connection's failure leaves another connection's last page untouched.
    EXPECT_EQ(connection->LastResponse().PageName, "nothing.php");
}

}  // namespace
}  // namespace zivovaduv
