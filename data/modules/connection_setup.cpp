#include "data/modules/connection_setup.h"

#include "platform/program_folder.h"
#include "platform/text_file.h"

namespace velkoran {

void DesignConnection(TSQLConnection& connection, const ConnectionDesign& design) {
    connection.Name = QLatin1String(design.component);
    connection.ConnectionName = QLatin1String(design.connectionName);
    connection.KeepConnection = design.keepConnection;
    connection.Params = TSQLConnection::InterbaseParams(QLatin1String(design.database),
                                                        QLatin1String(design.serverCharSet));
}

void PointAtServer(TSQLConnection& connection, const QString& serverSetting, const QString& path) {
    const std::optional<QString> line = readFirstLine(ProgramFolder() + "CaminhoGDS.txt");
    if (line && !line->isEmpty()) {
        QString folder = line->left(100);
        if (!folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('\\');
        connection.VendorLib = folder + "GDS32.DLL";
    }
    connection.Close();
    connection.SetParamValue(QStringLiteral("DataBase"), serverSetting + path);
}

}  // namespace velkoran
