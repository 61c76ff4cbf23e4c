/*
 * Fills a TSQLConnection from a static ConnectionDesign, points it at a server through the shared
 * module routine, and builds the name of the database shown in messages.
 */
#include "data/modules/connection_setup.h"

#include "framework/module_connection.h"
#include "platform/program_folder.h"

namespace velkoran {

void DesignConnection(TSQLConnection& connection, const ConnectionDesign& design) {
    // The designed texts are read as Latin-1.
    connection.Name = QLatin1String(design.component);
    connection.ConnectionName = QLatin1String(design.connectionName);
    connection.KeepConnection = design.keepConnection;
    connection.Params = TSQLConnection::InterbaseParams(QLatin1String(design.database),
                                                        QLatin1String(design.serverCharSet));
}

void PointAtServer(TSQLConnection& connection, const QString& serverSetting, const QString& path) {
    PointModuleConnection(connection, ProgramFolder(), serverSetting, path);
}

QString DatabaseShownName(const TSQLConnection& connection) {
    const FirebirdTarget target = connection.Target();
    // An embedded target shows the database file alone, with no host.
    if (target.embedded)
        return target.database;
    // A negative port means none is shown. Example: host "srv", port 3051 and database "d" give
    // "srv/3051:d"; port -1 gives "srv:d".
    const QString server = target.port < 0
                               ? target.host
                               : target.host + QLatin1Char('/') + QString::number(target.port);
    return server + QLatin1Char(':') + target.database;
}

}  // namespace velkoran
