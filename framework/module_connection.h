#pragma once

#include <QString>

#include "framework/sql_connection.h"

namespace velkoran {

// The client-library step of every module's creation handler: when "CaminhoGDS.txt" in the
// program folder exists and its first line (at most 100 characters) is not empty, the
// connection's VendorLib becomes that folder, one backslash, and "GDS32.DLL". Otherwise the
// designed library stays.
void ApplyClientLibraryFile(TSQLConnection& connection, const QString& programFolder);

// The whole connection step of a module's creation handler: the client library as above, the
// connection closed, and its "DataBase" set to the server setting followed by the module's
// path text (":C:\velkoran\dados\velkoran.bd"), nothing cut. The connection opens later, with
// the first dataset.
void PointModuleConnection(TSQLConnection& connection, const QString& programFolder,
                           const QString& serverSetting, const QString& pathText);

}  // namespace velkoran
