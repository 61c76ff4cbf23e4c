// The program's start-up, as the pharmacy's program makes it (ProgramStart and the thread that
// waits for the end signals), followed by a run that leaves memory behind: two equal blocks
// from one line, and an order that owns a buffer it allocated. An exception caught on the way
// leaves nothing.
#include <cstring>
#include <stdexcept>

#include "app/startup/program_start.h"
#include "app/startup/termination_request.h"

namespace {

class TLeakyOrder {
  public:
    TLeakyOrder() : patient_(new char[100]) { std::strcpy(patient_, "MARIA DA SILVA"); }
    virtual ~TLeakyOrder() { delete[] patient_; }

  private:
    char* patient_;
};

void* volatile kept[2];
TLeakyOrder* volatile order;
// A count the compiler cannot see, so that the loop keeps its one allocating line.
volatile int count = 2;

__attribute__((noinline)) void RememberItems() {
    for (int i = 0; i < count; ++i)
        kept[i] = new char[64];
}

__attribute__((noinline)) void OpenOrder() {
    order = new TLeakyOrder;
}

}  // namespace

int main(int argc, char** argv) {
    velkoran::ProgramStart start(argc, argv);
    velkoran::RouteTerminationSignals(start.Application());
    try {
        throw std::runtime_error("out of stock");
    } catch (const std::exception&) {
    }
    RememberItems();
    OpenOrder();
    return 0;
}
