// The program's start-up, as the pharmacy's program makes it (ProgramStart and the thread that
// waits for the end signals), followed by a run that leaves memory behind: two equal blocks
// from one line, an order that owns a buffer it allocated, and a customer's note whose text
// the toolkit allocated. An exception caught on the way leaves nothing; with the argument
// "report" the program has it reported.
#include <QString>

#include <cstring>
#include <stdexcept>

#include "app/startup/program_start.h"
#include "app/startup/termination_request.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"

namespace {

class TLeakyOrder {
  public:
    TLeakyOrder() : patient_(new char[100]) { std::strcpy(patient_, "MARIA DA SILVA"); }
    virtual ~TLeakyOrder() { delete[] patient_; }

  private:
    char* patient_;
};

struct TCustomerNote {
    QString Text;
};

void* volatile kept[2];
TLeakyOrder* volatile order;
TCustomerNote* volatile note;
// A count the compiler cannot see, so that the loop keeps its one allocating line.
volatile int count = 2;

__attribute__((noinline)) void RememberItems() {
    for (int i = 0; i < count; ++i)
        kept[i] = new char[64];
}

__attribute__((noinline)) void OpenOrder() {
    order = new TLeakyOrder;
}

__attribute__((noinline)) void NoteCustomer() {
    note = new TCustomerNote;
}

// The note's text is a block the toolkit allocates for the program.
__attribute__((noinline)) void WriteNote() {
    note->Text.reserve(200 + count);
}

}  // namespace

int main(int argc, char** argv) {
    velkoran::ProgramStart start(argc, argv);
    velkoran::RouteTerminationSignals(start.Application());
    try {
        throw std::runtime_error("out of stock");
    } catch (const std::exception&) {
        // Asked to, the program reports the error it handled, as its event loop's handler
        // does.
        if (argc > 1 && std::strcmp(argv[1], "report") == 0) {
            ExceptionManager(nullptr, 0, 1, zivovaduv::RunningModuleHandle());
        }
    }
    RememberItems();
    OpenOrder();
    NoteCustomer();
    WriteNote();
    return 0;
}
