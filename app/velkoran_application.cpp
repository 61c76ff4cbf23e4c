/*
 * Wraps QApplication's event dispatch so that exceptions end inside notify instead of crossing the
 * event loop.
 */
#include "app/velkoran_application.h"

#include "app/handle_exception.h"
#include "app/startup/program_halt.h"

namespace velkoran {

VelkoranApplication::VelkoranApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelkoranApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const ProgramHalt& halt) {
        exit(halt.Status());
        return false;
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

}  // namespace velkoran
