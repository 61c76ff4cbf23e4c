// A program carrying the library and the leak catcher that leaves one block behind.
#include <cstdio>

#include "exception/processing/library_start.h"

int* volatile kept = nullptr;

int main() {
    startupComplete();
    kept = new int[16];
    kept = nullptr;
    std::puts("leaving");
    return 0;
}
