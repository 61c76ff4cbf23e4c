#pragma once

#include <cstdlib>
#include <cstring>

namespace zivovaduv {

// The descriptor the viewer's command line names with "--channel FD"; -1 when it names none.
inline int ViewerChannelArgument(int argc, char* argv[]) {
    int channel = -1;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--channel") == 0) {
            channel = std::atoi(argv[i + 1]);
        }
    }
    return channel;
}

}  // namespace zivovaduv
