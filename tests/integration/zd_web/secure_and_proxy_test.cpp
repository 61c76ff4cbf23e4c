/*
 * Runs the upload and connection code through real front ends. The python upload server writes
 * each request to FFolder/requests, and helper scripts put nginx in front of it for HTTPS with
 * Basic authorisation, or tinyproxy in front of it as an HTTP proxy. HTTPUploadFiles and
 * OpenHTTPConnection are checked for success codes, server error codes and texts, and the raw
 * requests the server recorded. Trust in the test certificate authority comes only from
 * SSL_CERT_FILE, and the proxy settings are process-wide, so TearDown resets both.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exception/report/web/http_connection.h"
#include "exception/report/web/http_proxy.h"
#include "exception/report/web/internet_errors.h"
#include "exception/report/web/web_upload.h"
#include "tests/integration/zd_web/python_peer.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

const std::string kDir = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/";

// A missing file gives an empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The python upload server behind nginx (HTTPS, Basic authorisation) and tinyproxy.
class SecureAndProxyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / ("zd_tls_" + std::to_string(getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder / "requests");
        fs::create_directories(FFolder / "nginx");
        fs::create_directories(FFolder / "proxy");
        fs::permissions(FFolder / "proxy", fs::perms::all);
        FZip = (FFolder / "BugReport.zip").string();
        // A 3000-byte file of "q", checked byte for byte in the multipart body.
        std::ofstream(FZip, std::ios::binary) << std::string(3000, 'q');
        FServer = std::make_unique<TPythonPeer>(kDir + "web_server.py",
                                                std::vector<std::string>{FFolder / "requests"});
        ASSERT_NE(FServer->Port(), 0);
    }
    void TearDown() override {
        unsetenv("SSL_CERT_FILE");
        SetHTTPProxy("", 0);
        SetHTTPProxyAuth("", "");
        FServer.reset();
        fs::remove_all(FFolder);
    }

    // The front receives its folder and the upload server's port. EXPECT is used instead of ASSERT
    // because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TPythonPeer> StartNginx() {
        auto nginx = std::make_unique<TPythonPeer>(
            kDir + "nginx_front.py",
            std::vector<std::string>{FFolder / "nginx", std::to_string(FServer->Port())});
        EXPECT_NE(nginx->Port(), 0);
        // The front prints its port before it listens, so the test waits until connects succeed.
        EXPECT_TRUE(WaitForListener(nginx->Port()));
        return nginx;
    }
    std::unique_ptr<TPythonPeer> StartProxy() {
        auto proxy = std::make_unique<TPythonPeer>(kDir + "tinyproxy_front.py",
                                                   std::vector<std::string>{FFolder / "proxy"});
        EXPECT_NE(proxy->Port(), 0);
        EXPECT_TRUE(WaitForListener(proxy->Port()));
        return proxy;
    }
    // Sends the one zip under the name BugReport.zip, with no extra fields and a progress callback
    // that ignores its three arguments. It returns 0 on success; otherwise it returns the server's
    // status or an internet error code, with errorText set.
    std::int32_t Upload(std::uint16_t port, bool secure, const std::string& user,
                        const std::string& password, std::string& errorText) {
        return HTTPUploadFiles(
            "127.0.0.1", "site/upload.php", user, password, port, secure, {FZip}, {"BugReport.zip"},
            {}, [](auto, auto, auto) {}, errorText);
    }

    fs::path FFolder;
    std::string FZip;
    std::unique_ptr<TPythonPeer> FServer;
};

TEST_F(SecureAndProxyTest, HTTPSUploadWithBasicAuthorisation) {
    auto nginx = StartNginx();
    // Trusts the certificate authority that the nginx script wrote into its folder.
    setenv("SSL_CERT_FILE", (FFolder / "nginx" / "ca.pem").c_str(), 1);
    std::string errorText;
    EXPECT_EQ(Upload(nginx->Port(), true, "dev", "pw", errorText), 0) << errorText;
    const std::string request = ReadFile(FFolder / "requests" / "1.req");
    EXPECT_EQ(request.substr(0, request.find('\n')), "POST /site/upload.php");
    // The upload names its file part el_upload_file_0.
    EXPECT_NE(request.find("name=\"el_upload_file_0\"; filename=\"BugReport.zip\";\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           std::string(3000, 'q') + "\r\n"),
              std::string::npos);

    // With a wrong password the front answers 401, and errorText takes the status text.
    EXPECT_EQ(Upload(nginx->Port(), true, "dev", "wrong", errorText), 401);
    EXPECT_EQ(errorText, "Unauthorized");

    // A server whose certificate authority is not trusted is refused.
    unsetenv("SSL_CERT_FILE");
    EXPECT_EQ(Upload(nginx->Port(), true, "dev", "pw", errorText), 12045);
    // The error text is the library's own message for the same code.
    EXPECT_EQ(errorText, InternetErrorMessage(12045));
}

TEST_F(SecureAndProxyTest, ConnectionOverHTTPS) {
    auto nginx = StartNginx();
    setenv("SSL_CERT_FILE", (FFolder / "nginx" / "ca.pem").c_str(), 1);
    // The user information in the URL supplies the Basic authorisation that the front requires.
    auto connection = OpenHTTPConnection<THTTPConnectionBase>(
        "https://dev:pw@127.0.0.1:" + std::to_string(nginx->Port()) + "/site/", ":8080");
    THTTPResponse response;
    connection->StartRequest("hop2.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false)) << response.ErrorText;
    EXPECT_EQ(response.StatusCode, 200);
    // The redirect from hop2 is followed over HTTPS as well.
    EXPECT_EQ(response.PageName, "final.php");
}

TEST_F(SecureAndProxyTest, UploadsAndConnectionsGoThroughTheProxy) {
    auto proxy = StartProxy();
    std::string errorText;
    // These settings are process-wide and apply to HTTPUploadFiles. TearDown clears them.
    SetHTTPProxy("127.0.0.1", proxy->Port());
    SetHTTPProxyAuth("px", "ppw");
    EXPECT_EQ(Upload(FServer->Port(), false, "", "", errorText), 0) << errorText;
    // The recorded request carries the proxy's name, which shows it passed through the proxy.
    EXPECT_NE(ReadFile(FFolder / "requests" / "1.req").find("tinyproxy"), std::string::npos);

    // Only a password set: both proxy credentials still go out, and the proxy refuses them
    // (tinyproxy says 401 rather than 407) without passing the upload on.
    SetHTTPProxyAuth("", "wrong");
    EXPECT_EQ(Upload(FServer->Port(), false, "", "", errorText), 401);
    EXPECT_EQ(errorText, "Unauthorized");
    // No second request file exists, so the refused upload never reached the server.
    EXPECT_FALSE(fs::exists(FFolder / "requests" / "2.req"));

    // This connection takes its proxy and credentials from its own argument,
    // user:password@host:port, and succeeds while the process-wide password is still wrong.
    auto connection = OpenHTTPConnection<THTTPConnectionBase>(
        "http://127.0.0.1:" + std::to_string(FServer->Port()) + "/site/",
        "px:ppw@127.0.0.1:" + std::to_string(proxy->Port()));
    THTTPResponse response;
    connection->StartRequest("whoami.php", TRequestKind::Get);
    ASSERT_TRUE(connection->Execute(response, false)) << response.ErrorText;
    EXPECT_EQ(response.StatusCode, 200);
    // This is request 2 because the refused upload wrote no file.
    EXPECT_NE(ReadFile(FFolder / "requests" / "2.req").find("tinyproxy"), std::string::npos);
}

}  // namespace
}  // namespace zivovaduv
