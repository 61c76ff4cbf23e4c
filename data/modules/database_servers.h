#pragma once

#include <QString>

namespace velkoran {

// The server settings the modules' connections follow, as the settings file gives them
// ("IP DO SERVIDOR CENTRAL", "IP DO BACKUP DO BD LOCAL (BKPPED)"); empty means this machine's
// embedded engine.
struct DatabaseServers {
    QString central;
    QString backup;
};

}  // namespace velkoran
