#include "app/velkoran_application.h"

#include "app/handle_exception.h"

namespace velkoran {

VelkoranApplication::VelkoranApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool VelkoranApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
        return false;
    }
}

}  // namespace velkoran
