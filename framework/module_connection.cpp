/*
 * Points a module's connection at its database: an optional one-line file in the program folder
 * chooses the client library, then the connection closes and takes the new database parameter, so
 * the next open uses both.
 */
#include "framework/module_connection.h"

#include "platform/text_file.h"

namespace velkoran {

void ApplyClientLibraryFile(TSQLConnection& connection, const QString& programFolder) {
    const std::optional<QString> line =
        readFirstLine(programFolder + QStringLiteral("CaminhoGDS.txt"));
    if (!line || line->isEmpty()) {
        return;
    }
    QString folder = line->left(100);
    // A folder written without a trailing backslash still yields a proper path to the library.
    if (!folder.endsWith(u'\\')) {
        folder += u'\\';
    }
    connection.VendorLib = folder + QStringLiteral("GDS32.DLL");
}

void PointModuleConnection(TSQLConnection& connection, const QString& programFolder,
                           const QString& serverSetting, const QString& pathText) {
    ApplyClientLibraryFile(connection, programFolder);
    connection.Close();
    connection.SetParamValue(QStringLiteral("DataBase"), serverSetting + pathText);
}

}  // namespace velkoran
