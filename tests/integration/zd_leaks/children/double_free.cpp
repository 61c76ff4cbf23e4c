#include "recording_dispatcher.h"

int main() {
    int* volatile block = new int(7);
    delete block;
    int* volatile again = block;
    delete again;
    return 0;
}
