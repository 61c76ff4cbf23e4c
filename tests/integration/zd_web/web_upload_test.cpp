/*
 * Integration tests of the HTTP and FTP upload functions against local peers: Python scripts that
 * record requests or store files, scripted TCP servers that misbehave, and ports that refuse or
 * stall. Each test gets a fresh per-process folder holding a 2500-byte report. The fixture's
 * recorder collects every progress callback, so the exact sequence of steps can be compared. HTTP
 * cases check the multipart body, the result codes and the error text, FTP cases check the stored
 * bytes and the server's replies, and the last test checks how ReportWebResult turns a result into
 * the recorded error.
 */
#include "exception/report/web/web_upload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "exception/base/utils/last_error.h"
#include "exception/report/net/net_deadlines.h"
#include "exception/report/web/internet_errors.h"
#include "exception/report/web/web_send.h"
#include "tests/integration/zd_net/scripted_peers.h"
#include "tests/integration/zd_web/python_peer.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

// Folder of the Python peer scripts, built from the source-tree path the build defines.
const std::string kDir = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/";

using Step = std::tuple<int, std::uint32_t, std::uint32_t>;

// Reads the whole file as binary; a file that cannot be opened yields an empty string, so a
// missing upload compares unequal rather than throwing.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A repeatable payload that differs by seed, so each file can be checked byte for byte: with seed
// 7, bytes 0, 1 and 2 are 7, 138 and 13 (269 % 256).
std::string Bytes(std::size_t count, unsigned seed) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed) % 256);
    }
    return bytes;
}

class UploadTest : public ::testing::Test {
  protected:
    // The folder is named by process id so parallel test processes do not share it, and it is
    // removed first so a run that was killed leaves nothing behind. "requests" receives the HTTP
    // server's captured requests, and "ftp" is the FTP server's root.
    void SetUp() override {
        FFolder = fs::temp_directory_path() / ("zd_upload_" + std::to_string(getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder / "requests");
        fs::create_directories(FFolder / "ftp" / "incoming");
        FZip = (FFolder / "BugReport.zip").string();
        // 2500 bytes spans two whole 1024-byte blocks plus 452, which the progress checks rely on.
        std::ofstream(FZip, std::ios::binary) << Bytes(2500, 7);
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Appends each callback's (step, total, done) in call order; the lambda holds this, so it must
    // not outlive the fixture.
    TUploadProgress Recorder() {
        return [this](std::uint8_t step, std::uint32_t total, std::uint32_t done) {
            FSteps.emplace_back(step, total, done);
        };
    }

    fs::path FFolder;
    std::string FZip;
    std::vector<Step> FSteps;
};

// The first path does not exist and sends nothing, while the existing second file is expected as
// the part named el_upload_file_1. The repeated "build" field is expected with the first value,
// 42, not 43. errorText starts as "stale" to show that success clears it.
TEST_F(UploadTest, HTTPUploadSendsFieldsAndExistingFilesByTheirNumber) {
    TPythonPeer peer(kDir + "web_server.py", {(FFolder / "requests").string()});
    ASSERT_NE(peer.Port(), 0);
    std::string errorText = "stale";
    const std::int32_t result =
        HTTPUploadFiles("127.0.0.1", "site/upload.php", "dev", "", peer.Port(), false,
                        {(FFolder / "gone.zip").string(), FZip}, {"gone.zip", "Report__PC.zip"},
                        {"build=42", "stage=beta", "build=43"}, Recorder(), errorText);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errorText, "");

    // The server script writes each request as a numbered file: the request line, lower-case
    // headers and a blank line, each ended by '\n', then the raw body.
    const std::string request = ReadFile(FFolder / "requests" / "1.req");
    // The path is passed without a leading slash, and the request line carries one.
    EXPECT_EQ(request.substr(0, request.find('\n')), "POST /site/upload.php");
    // A user with an empty password still sends Basic authorisation: "dev:".
    EXPECT_NE(request.find("authorization: Basic ZGV2Og==\n"), std::string::npos);
    const std::string marker = "content-type: multipart/form-data; boundary=";
    // The boundary is taken as the 39 characters after the marker, so this check fixes its length.
    const std::string boundary = request.substr(request.find(marker) + marker.size(), 39);
    const std::string field = "\r\nContent-Disposition: form-data; name=\"";
    // Every field part ends its name with a semicolon, the file part adds the file name and an
    // octet-stream type, and the closing boundary ends with "--".
    const std::string expected = "--" + boundary + field + "build\";\r\n\r\n42\r\n" + "--" +
                                 boundary + field + "stage\";\r\n\r\nbeta\r\n" + "--" + boundary +
                                 field + "build\";\r\n\r\n42\r\n" + "--" + boundary + field +
                                 "el_upload_file_1\"; filename=\"Report__PC.zip\";\r\n" +
                                 "Content-Type: application/octet-stream\r\n\r\n" + Bytes(2500, 7) +
                                 "\r\n--" + boundary + "--\r\n";
    // The body begins after the first empty line of the recorded request.
    EXPECT_EQ(request.substr(request.find("\n\n") + 2), expected);

    // Progress is counted over the whole multipart body, not just the file: steps 0 and 1 with
    // nothing done, then step 2 at each full 1024 bytes and once more at the total. A 3000-byte
    // body would give 1024, 2048, 3000.
    const std::uint32_t total = static_cast<std::uint32_t>(expected.size());
    std::vector<Step> blocks;
    for (std::uint32_t done = 1024; done < total; done += 1024) {
        blocks.emplace_back(2, total, done);
    }
    blocks.emplace_back(2, total, total);
    std::vector<Step> steps{{0, total, 0}, {1, total, 0}};
    steps.insert(steps.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(FSteps, steps);
}

// A status other than 200 becomes the result, with the reason phrase as the error text; a port
// with no listener gives kInternetCannotConnect and its fixed message.
TEST_F(UploadTest, HTTPAnswersOtherThan200AreTheResult) {
    TPythonPeer peer(kDir + "web_server.py", {(FFolder / "requests").string()});
    struct Case {
        std::string Path;
        std::uint16_t Port;
        std::int32_t Result;
        std::string Text;
    };
    // Taken once before the loop, so all three cases run against ports chosen before any upload.
    const std::uint16_t closed = ClosedLoopbackPort();
    for (const Case& c : std::vector<Case>{
             {"site/broken.php", peer.Port(), 500, "Server Broke"},
             {"site/none.php", peer.Port(), 404, "Not Found"},
             {"site/upload.php", closed, kInternetCannotConnect,
              "The attempt to connect to the server failed."},
         }) {
        std::string errorText;
        EXPECT_EQ(HTTPUploadFiles("127.0.0.1", c.Path, "", "", c.Port, false, {FZip}, {"a.zip"}, {},
                                  Recorder(), errorText),
                  c.Result)
            << c.Path;
        EXPECT_EQ(errorText, c.Text);
    }
}

// A host that never lets the connection up, or takes the upload and then says nothing, ends
// the upload within its deadline; an answer whose status is no number is one too.
TEST_F(UploadTest, HTTPPeersThatDoNotAnswerEndWithinTheDeadline) {
    // Deadlines are shortened so the stalled peers end quickly; they are cleared again at the end,
    // and the test has no ASSERT that could skip that.
    NetDeadlines() = {500, 1000, 60000, 1000};
    struct Case {
        std::string Name;
        std::function<void(test::ScriptedConnection&)> Script;
        std::int32_t Result;
        std::string Text;
    };
    // Consumes the request head up to its blank line, or until the connection ends, so the answer
    // is sent only after the request arrived.
    const auto readHead = [](test::ScriptedConnection& peer) {
        for (std::string line = peer.ReadLine(); !line.empty() && line != "\r\n";
             line = peer.ReadLine()) {
        }
    };
    for (const Case& c : std::vector<Case>{
             {"accepts and never answers",
              [](test::ScriptedConnection& peer) { peer.Pause(test::kPeerWaitMs); },
              kInternetTimeout, "The request has timed out."},
             {"answers a status that is no number",
              [&](test::ScriptedConnection& peer) {
                  readHead(peer);
                  // A status that is not a number gives its own result with no error text; the
                  // short pause keeps the connection open after the answer.
                  peer.Send("HTTP/1.1 abc OK\r\nContent-Length: 0\r\n\r\n");
                  peer.Pause(300);
              },
              kUploadStatusNotNumber, ""},
         }) {
        // A fresh server per case, so one case's script never answers another's upload.
        test::ScriptedTCPServer peer(c.Script);
        std::string errorText;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(HTTPUploadFiles("127.0.0.1", "site/upload.php", "", "", peer.Port(), false,
                                  {FZip}, {"a.zip"}, {}, Recorder(), errorText),
                  c.Result)
            << c.Name;
        EXPECT_EQ(errorText, c.Text) << c.Name;
        // The elapsed time proves the shortened deadlines were applied rather than the defaults.
        EXPECT_LT(std::chrono::steady_clock::now() - start, test::kWithinTheDeadline) << c.Name;
    }
    // Here the connection attempt stalls instead of being refused, so the result is a timeout, not
    // kInternetCannotConnect.
    test::FullBacklogListener unreachable;
    std::string errorText;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(HTTPUploadFiles("127.0.0.1", "site/upload.php", "", "", unreachable.Port(), false,
                              {FZip}, {"a.zip"}, {}, Recorder(), errorText),
              kInternetTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::kWithinTheDeadline);
    NetDeadlines() = {};
}

// A script that says "200 OK" and then loses its answer may not have the report: the upload
// is not counted as sent, and the library's log says why.
TEST_F(UploadTest, AnAnswerCutOffAfterItsOKIsNoSend) {
    // Reads the upload until its closing boundary line, then promises 100 body bytes but sends six
    // and ends the script.
    test::ScriptedTCPServer peer([](test::ScriptedConnection& peer) {
        for (std::string line = peer.ReadLine(); !line.empty(); line = peer.ReadLine()) {
            if (line.starts_with("--") && line.ends_with("--\r\n")) {
                break;
            }
        }
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nrecebi");
    });
    TZivovaDuvModuleOptions options("", false);
    options.SetWebURL("http://127.0.0.1:" + std::to_string(peer.Port()) + "/site/upload.php");
    const TWebSendContext context{options,
                                  {FZip},
                                  [] { return std::vector<std::string>(); },
                                  [](const std::string&) { return std::string("a.zip"); },
                                  Recorder(),
                                  [] {}};
    // Cleared first, so the checks below see only this send's error.
    ClearZivovaDuvError();
    EXPECT_FALSE(SendHTTPUpload(context, false));
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeWebHTTPError);
    // The short answer is reported under the HTTP error code with the connection-terminated text,
    // though the status was 200.
    EXPECT_EQ(LastZivovaDuvError().Message,
              "HTTP error code: 12030 (The connection with the server has been terminated.)");
    ClearZivovaDuvError();
}

// A missing file in the list is skipped, and a name with a directory part is stored under its last
// part, space included, in the given folder.
TEST_F(UploadTest, FTPUploadStoresByteIdenticalFilesInTheFolder) {
    TPythonPeer peer(kDir + "ftp_server.py", {(FFolder / "ftp").string()});
    ASSERT_NE(peer.Port(), 0);
    const std::string second = (FFolder / "second.bin").string();
    std::ofstream(second, std::ios::binary) << Bytes(70000, 3);
    std::string errorText;
    EXPECT_EQ(
        FTPUploadFiles("127.0.0.1", "incoming/", "writer", "secret", peer.Port(),
                       {FZip, (FFolder / "gone").string(), second},
                       {"BugReport.zip", "gone", "dir/Screen shot.png"}, Recorder(), errorText),
        0)
        << errorText;
    EXPECT_EQ(ReadFile(FFolder / "ftp" / "incoming" / "BugReport.zip"), Bytes(2500, 7));
    EXPECT_EQ(ReadFile(FFolder / "ftp" / "incoming" / "Screen shot.png"), Bytes(70000, 3));
    // Whole blocks per file, starting again at each file.
    const std::uint32_t total = 72500;
    // Asserted first so the slice below cannot run past the end.
    ASSERT_GE(FSteps.size(), 5u);
    // The 2500-byte file is reported as three whole blocks, so its last progress is 3072, not
    // 2500.
    EXPECT_EQ(
        std::vector<Step>(FSteps.begin(), FSteps.begin() + 5),
        (std::vector<Step>{
            {0, total, 0}, {1, total, 0}, {2, total, 1024}, {2, total, 2048}, {2, total, 3072}}));
    // The second file starts again at 1024 instead of going on from the first file's count.
    EXPECT_EQ(FSteps[5], Step(2, total, 1024));

    // An empty folder stores the bare name at the top.
    EXPECT_EQ(FTPUploadFiles("127.0.0.1", "", "writer", "secret", peer.Port(), {FZip}, {"top.zip"},
                             Recorder(), errorText),
              0);
    // With an empty folder the file lands directly in the server's root.
    EXPECT_EQ(ReadFile(FFolder / "ftp" / "top.zip"), Bytes(2500, 7));
}

// A wrong password gives kInternetLoginFailure, and the other refusals give
// kInternetExtendedError. In every case the error text begins with the server's three-digit reply
// and a space.
TEST_F(UploadTest, FTPFailuresCarryTheServersAnswer) {
    TPythonPeer peer(kDir + "ftp_server.py", {(FFolder / "ftp").string()});
    struct Case {
        std::string User;
        std::string Password;
        std::string Folder;
        std::int32_t Result;
        std::string TextStart;
    };
    for (const Case& c : std::vector<Case>{
             {"writer", "wrong", "incoming", kInternetLoginFailure, "530 "},
             {"reader", "secret", "incoming", kInternetExtendedError, "550 "},
             {"writer", "secret", "no/such/folder", kInternetExtendedError, "550 "},
         }) {
        std::string errorText;
        EXPECT_EQ(FTPUploadFiles("127.0.0.1", c.Folder, c.User, c.Password, peer.Port(), {FZip},
                                 {"BugReport.zip"}, Recorder(), errorText),
                  c.Result)
            << c.User << " " << c.Folder;
        EXPECT_EQ(errorText.substr(0, 4), c.TextStart) << errorText;
    }
    // None of the failing cases left the file behind.
    EXPECT_FALSE(fs::exists(FFolder / "ftp" / "incoming" / "BugReport.zip"));

    // An empty file list returns 0 with no progress and a cleared error text, even against a port
    // with no listener, so no connection is attempted.
    std::string errorText = "stale";
    FSteps.clear();
    EXPECT_EQ(FTPUploadFiles("127.0.0.1", "", "", "", ClosedLoopbackPort(), {}, {}, Recorder(),
                             errorText),
              0);
    EXPECT_TRUE(FSteps.empty());
    EXPECT_EQ(errorText, "");
}

// A nonzero result returns false and records "<protocol> error code: <result>", adding the error
// text in brackets when there is one. The HTTPS result -1 adds the missing-library note, and 0
// returns true and records nothing, whatever the text.
TEST(ReportWebResult, RecordsTheProtocolsErrorText) {
    struct Case {
        TZivovaDuvErrorCode Code;
        std::string Protocol;
        std::int32_t Result;
        std::string ErrorText;
        std::string Message;
    };
    for (const Case& c : std::vector<Case>{
             {TZivovaDuvErrorCode::eeWebHTTPError, "HTTP", 404, "Not Found",
              "HTTP error code: 404 (Not Found)"},
             {TZivovaDuvErrorCode::eeWebHTTPSError, "HTTPS", -1, "",
              "HTTPS error code: -1 - Cannot find the \"libcurl.so.4\" library."},
             {TZivovaDuvErrorCode::eeWebFTPError, "FTP", 12029, "", "FTP error code: 12029"},
         }) {
        ClearZivovaDuvError();
        EXPECT_FALSE(ReportWebResult(c.Code, c.Protocol, c.Result, c.ErrorText));
        EXPECT_EQ(LastZivovaDuvError().Code, c.Code);
        EXPECT_EQ(LastZivovaDuvError().Message, c.Message);
    }
    ClearZivovaDuvError();
    EXPECT_TRUE(ReportWebResult(TZivovaDuvErrorCode::eeWebHTTPError, "HTTP", 0, "ignored"));
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
}

}  // namespace
}  // namespace zivovaduv
