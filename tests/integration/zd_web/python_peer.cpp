/*
 * Polls the loopback port with fresh TCP connects: 250 tries 20 ms apart, about five seconds in
 * all. It returns true at the first connect that succeeds, and each socket is closed straight
 * away.
 */
#include "tests/integration/zd_web/python_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <thread>

namespace zivovaduv {

bool WaitForListener(std::uint16_t port) {
    for (int attempt = 0; attempt < 250; ++attempt) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (up) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace zivovaduv
