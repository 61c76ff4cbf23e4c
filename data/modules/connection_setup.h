#pragma once

#include "framework/sql_connection.h"

namespace velkoran {

// A connection as the data modules design it.
struct ConnectionDesign {
    const char* component;       // "SQLConnection1", "Brondessa", ...
    const char* connectionName;  // "VlkrDados", "VELKORAN", "IBConnection", "BkpPed"
    const char* database;        // the designed "Database" text
    const char* serverCharSet;   // "" or "win1252"
    bool keepConnection = true;
};

void DesignConnection(TSQLConnection& connection, const ConnectionDesign& design);

// The creation handler's part for a connection that follows a server setting: the client
// library named by the first line of "CaminhoGDS.txt" in the program folder (when there is
// one), then, disconnected, the "DataBase" text of the server setting and the module's path.
// Nothing is opened here.
void PointAtServer(TSQLConnection& connection, const QString& serverSetting, const QString& path);

// The database a connection reaches, as a message names it for the clerk or support: the
// embedded file, or the server (with its port, when not the default) and the alias there.
QString DatabaseShownName(const TSQLConnection& connection);

// The module paths that follow the server settings.
inline constexpr char kCentralPath[] = ":C:\\velkoran\\dados\\velkoran.bd";
inline constexpr char kInterfacePath[] = ":C:\\velkoran\\interfac\\velkoran.bd";
inline constexpr char kBackupPath[] = ":C:\\velkoran\\BKPPED\\velkoran.bd";

}  // namespace velkoran
