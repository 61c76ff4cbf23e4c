#include <cstdlib>

#include "recording_dispatcher.h"

volatile std::size_t size = 16;

// Volatile all through, so the compiler keeps both the block and the store past its end.
int main() {
    volatile char* volatile block = static_cast<char*>(std::malloc(size));
    block[size] = 'x';
    std::free(const_cast<char*>(block));
    return 0;
}
