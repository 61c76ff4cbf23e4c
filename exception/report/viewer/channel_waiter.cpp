// zivovaduv-viewer --channel FD: the report viewer as the library starts it, with the program.
// Until the program sends its first packet it waits on the channel with nothing of the window
// system loaded, so that a program that meets no error pays neither the memory nor the start
// of the dialogs. The first packet makes it the dialogs program beside it: the same process,
// on the same channel, with the packet still unread. When the program's end closes first it
// ends without a window.
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exception/report/viewer_channel/viewer_arguments.h"

namespace {

constexpr char kDialogsProgram[] = "zivovaduv-viewer-dialogs";

// True when a packet waits; false when the program's end is closed or the channel is broken.
bool WaitForFirstPacket(int channel) {
    pollfd wanted{channel, POLLIN, 0};
    for (;;) {
        if (poll(&wanted, 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        char byte = 0;
        const ssize_t peeked = recv(channel, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked >= 0) {
            return peeked > 0;
        }
        if (errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
}

// The dialogs program in this program's folder; false when the folder cannot be told.
bool DialogsProgramPath(char (&path)[PATH_MAX]) {
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    char* folderEnd = std::strrchr(path, '/');
    if (folderEnd == nullptr ||
        static_cast<std::size_t>(folderEnd + 1 - path) + sizeof kDialogsProgram > sizeof path) {
        return false;
    }
    std::memcpy(folderEnd + 1, kDialogsProgram, sizeof kDialogsProgram);
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    const int channel = zivovaduv::ViewerChannelArgument(argc, argv);
    if (channel < 0) {
        return 2;
    }
    if (!WaitForFirstPacket(channel)) {
        return 0;
    }
    // Without the dialogs program the program sees its viewer end, and its report still
    // reaches the log.
    char dialogs[PATH_MAX];
    if (!DialogsProgramPath(dialogs)) {
        return 2;
    }
    argv[0] = dialogs;
    execv(dialogs, argv);
    return 2;
}
