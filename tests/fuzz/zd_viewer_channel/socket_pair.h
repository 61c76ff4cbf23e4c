#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

// Both ends of a viewer channel inside the fuzzing process, made once and kept: every input
// leaves it empty again.
struct TFuzzSocketPair {
    TFuzzSocketPair() {
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, Ends) != 0) {
            std::abort();
        }
    }
    ~TFuzzSocketPair() {
        ::close(Ends[0]);
        ::close(Ends[1]);
    }
    int Ends[2] = {-1, -1};
};
