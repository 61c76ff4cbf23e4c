#include <cstdlib>

#include "recording_dispatcher.h"

volatile std::size_t size = 16;

// A write before a block spoils what the catcher keeps in front of it. The block stays
// allocated, so the walk over the allocated blocks at the end of the run meets it.
int main() {
    volatile char* volatile block = static_cast<char*>(std::malloc(size));
    for (int at = 1; at <= 64; ++at) {
        block[-at] = 0x5A;
    }
    return 0;
}
