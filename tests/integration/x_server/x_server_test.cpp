// The tests' private X server, as the tests that show windows on it use it.
#include "tests/support/xvfb_server/xvfb_server.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_display/x_display.h"

namespace velkoran::testing {
namespace {

// A test polls the display with short-lived clients (xdotool) while the program it started
// connects; a server that resets whenever its last client leaves drops a connection that
// arrives during the reset.
TEST(XvfbServer, ClientsComingAndGoingAtOnceAllConnect) {
    const XvfbServer server("640x480x24");
    ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
    std::atomic<int> refused = 0;
    std::vector<std::thread> clients;
    for (int client = 0; client < 4; ++client) {
        clients.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                void* connection = zivovaduv::OpenTestConnection(server.Name());
                if (connection == nullptr) {
                    ++refused;
                    continue;
                }
                zivovaduv::CloseTestConnection(connection);
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    EXPECT_EQ(refused, 0);
}

// The Xvfb processes this process started and has not reaped, ended or not.
std::vector<pid_t> XvfbChildren() {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        pid_t pid = 0;
        std::string name;
        char state = 0;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == getpid() && name == "(Xvfb)") {
            children.push_back(pid);
        }
    }
    return children;
}

TEST(XvfbServer, TheServerIsEndedAndReapedWithTheObject) {
    {
        const XvfbServer server("640x480x24");
        ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
        ASSERT_EQ(XvfbChildren().size(), 1u);
    }
    EXPECT_TRUE(XvfbChildren().empty());
}

TEST(XvfbServer, AServerThatDoesNotComeUpHasNoNameAndIsReaped) {
    {
        const XvfbServer server("640x480x24", {"-no-such-option"});
        EXPECT_TRUE(server.Name().empty());
    }
    EXPECT_TRUE(XvfbChildren().empty());
}

}  // namespace
}  // namespace velkoran::testing
