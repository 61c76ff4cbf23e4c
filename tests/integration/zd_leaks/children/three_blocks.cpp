#include <cstdlib>

#include "recording_dispatcher.h"

void* volatile kept[3];
// A count the compiler cannot see, so the loop keeps its one call.
volatile int count = 3;

int main() {
    for (int i = 0; i < count; ++i)
        kept[i] = std::malloc(32);
    void* freed = std::malloc(32);
    std::free(freed);
    return 0;
}
