#include "app/velkoran_application.h"

#include "app/handle_exception.h"
#include "app/startup/program_halt.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_state.h"

namespace velkoran {

VelkoranApplication::VelkoranApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelkoranApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramHalt& halt) {
        exit(halt.Status());
        return false;
    } catch (...) {
        // The exception library reports it first; the program's own report follows only
        // when the library leaves it to the program (as it does while inactive).
        if (ExceptionManager(nullptr, 0, 1, zivovaduv::RunningModuleHandle())) {
            HandleException(std::current_exception());
        }
        return false;
    }
}

}  // namespace velkoran
