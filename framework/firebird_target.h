#pragma once

#include <QString>

namespace velkoran {

// Where a connection's "DataBase" text (server setting + designed path, for example
// "10.0.0.5:C:\velkoran\dados\velkoran.bd") leads on Linux. The designed path names one of the
// system's databases: dados, interfac, bkpped, tutorial, or local for the designed data path
// without a server part (the station's own database). An empty server address means
// the embedded engine on <data folder>/<name>.fdb; otherwise "<server>:<name>", an alias of
// the server's databases.conf.
struct FirebirdTarget {
    bool embedded = true;
    QString host;      // server address without port; empty when embedded
    int port = -1;     // from "server/port"; -1 for the default port
    QString database;  // file path when embedded, alias otherwise
    QString name;      // dados, interfac, bkpped, tutorial or local
};

FirebirdTarget MapDatabaseText(const QString& databaseText, const QString& dataFolder);

}  // namespace velkoran
