#include <cstdlib>

#include "recording_dispatcher.h"

void* volatile churn;

int main() {
    int* volatile block = new int(7);
    delete block;
    // Blocks of the same size come and go before the second free: the heap would hand the
    // freed block out again at once if it went back there straight away.
    for (int i = 0; i < 200; ++i) {
        churn = std::malloc(sizeof(int));
        std::free(churn);
    }
    int* volatile again = block;
    delete again;
    return 0;
}
