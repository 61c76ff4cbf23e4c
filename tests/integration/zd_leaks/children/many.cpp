#include <cstdlib>

#include "recording_dispatcher.h"

void* volatile kept[1100];

// 1100 leaks of different sizes, so none groups with another.
int main() {
    for (int i = 0; i < 1100; ++i)
        kept[i] = std::malloc(static_cast<std::size_t>(i) + 1);
    return 0;
}
