// A CGI program carrying the library, run by lighttpd on loopback: when it fails, the
// browser gets the library's error page as an error response of the right length.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/spawned_peer.h"

namespace {

namespace fs = std::filesystem;
using velkoran::test::ReadText;
// Returns -1 when nothing accepts yet, so the caller can retry.
int Connect(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The whole response to a GET of Path, as HTTP/1.0 ends it: by closing the connection.
std::string Get(std::uint16_t port, const std::string& path) {
    // Up to 100 tries 50 ms apart give lighttpd about five seconds to start listening; an empty
    // response means it never did.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        fd = Connect(port);
        if (fd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    if (fd < 0) {
        return {};
    }
    // A 30-second receive limit ends the read if the server never closes the connection.
    timeval timeout{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string response;
    char buffer[4096];
    // Reads until the server closes, or until an error or the receive timeout.
    for (ssize_t got; (got = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        response.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return response;
}

// The name is looked up after a line break, so the head must include its status line. The value
// starts past "\r\n" and ": ", four characters: for "Content-Type", 16 after the match.
std::string Header(const std::string& head, const std::string& name) {
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) {
        return {};
    }
    // The head keeps its final line break, so the last header also finds its end.
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

TEST(WebErrorPage, AFailingCGIProgramAnswersWithTheErrorPageAsAnError) {
    const fs::path folder =
        fs::temp_directory_path() / ("zd_web_error_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "site");
    // ORDER_CGI is the built program's path from the build; lighttpd runs files ending in .cgi
    // directly.
    fs::copy_file(ORDER_CGI, folder / "site" / "pedido.cgi");
    const velkoran::test::ReservedLoopbackPort reserved;
    const std::uint16_t port = reserved.Port();
    // XDG_DATA_HOME sends the library's log into the test folder, where it is searched afterwards.
    std::ofstream(folder / "lighttpd.conf")
        << "server.modules = (\"mod_cgi\", \"mod_setenv\")\n"
        << "server.document-root = \"" << (folder / "site").string() << "\"\n"
        << "server.bind = \"127.0.0.1\"\n"
        << "server.port = " << port << "\n"
        << "server.errorlog = \"" << (folder / "error.log").string() << "\"\n"
        << "cgi.assign = (\".cgi\" => \"\")\n"
        << "setenv.add-environment = (\"XDG_DATA_HOME\" => \"" << (folder / "data").string()
        << "\")\n";
    std::string response;
    {
        velkoran::test::SpawnedPeer server(
            {"/usr/sbin/lighttpd", "-D", "-f", (folder / "lighttpd.conf").string()});
        response = Get(port, "/pedido.cgi");
    }
    const std::size_t end = response.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos) << response << ReadText(folder / "error.log");
    const std::string head = response.substr(0, end + 2);
    const std::string page = response.substr(end + 4);
    // Characters 9 to 11 of "HTTP/1.x 500 ..." are the status code.
    EXPECT_EQ(head.substr(0, head.find("\r\n")).substr(9, 3), "500") << head;
    EXPECT_EQ(Header(head, "Content-Type"), "text/html") << head;
    EXPECT_EQ(Header(head, "Content-Length"), std::to_string(page.size())) << head;
    // rfind at position 0 tests that the page begins with the report ID comment.
    EXPECT_EQ(page.rfind("<!-- ZivovaDuv ID: 0000", 0), 0u) << page;
    EXPECT_NE(page.find("<title>Error occurred</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("An error has occurred during program execution."), std::string::npos);
    EXPECT_NE(page.find("Pedido 7 nao encontrado"), std::string::npos) << page;
    EXPECT_NE(page.find("history.go(-1)"), std::string::npos);
    // Nothing of the program's own answer, which the failure cut short.
    EXPECT_EQ(page.find("<p>Pedido 7</p>"), std::string::npos);
    // The report stands in the log all the same.
    std::string log;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "data")) {
        if (entry.path().extension() == ".zdl") {
            log += ReadText(entry.path());
        }
    }
    EXPECT_NE(log.find("Pedido 7 nao encontrado"), std::string::npos) << log;
    // Reached only when the ASSERT above passed.
    fs::remove_all(folder);
}

}  // namespace
