#include "tests/unit/app/test_application.h"

namespace velkoran {

VelkoranApplication& testApplication() {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    // Left alive to the end of the process, as the program's own application object is.
    static auto* application = [] {
        auto* created = new VelkoranApplication(argc, argv);
        created->setApplicationName(QStringLiteral("VELKORAN - PedidosK"));
        return created;
    }();
    return *application;
}

}  // namespace velkoran
