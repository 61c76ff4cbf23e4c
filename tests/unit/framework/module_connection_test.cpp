/*
 * Checks the helpers behind module connections: reading the client library folder from
 * CaminhoGDS.txt, writing the server and the path into the DataBase parameter, and
 * MapDatabaseText. MapDatabaseText turns a DataBase text into either an embedded file under a data
 * folder or a server host, port and database alias.
 */
#include "framework/module_connection.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/firebird_target.h"
#include "tests/support/qt_printers.h"

namespace velkoran {
namespace {

TEST(ModuleConnection, ClientLibraryFromCaminhoGds) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: no file
        QString library;
    };
    const QString longFolder = "D:\\" + QString(97, u'F');
    const Case cases[] = {
        {"folder without backslash", "D:\\Firebird\r\n", "D:\\Firebird\\GDS32.DLL"},
        {"folder with backslash", "D:\\Firebird\\\r\nignored\r\n", "D:\\Firebird\\GDS32.DLL"},
        {"missing file", nullptr, "gds32.dll"},
        {"empty first line", "\r\nD:\\Firebird\r\n", "gds32.dll"},
        {"long line keeps 100 characters",
         "D:\\FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
         "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         longFolder + "\\GDS32.DLL"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir folder;
        if (item.contents != nullptr) {
            QFile file(folder.filePath("CaminhoGDS.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(item.contents);
        }
        // A fresh connection in each case, so a library set by one case can't carry over.
        TSQLConnection connection;
        ApplyClientLibraryFile(connection, folder.path() + "/");
        EXPECT_EQ(connection.VendorLib, item.library);
    }
}

TEST(ModuleConnection, DatabaseTextHoldsAThirtyCharacterServerAndThePath) {
    const QString server = "servidor-central.farmacia.loja";
    ASSERT_EQ(server.size(), 30);
    TSQLConnection connection;
    // Params start with a local path, and the folder given doesn't exist, so no CaminhoGDS.txt is
    // found. The DataBase entry, stored as Database=, is replaced by the server followed by the
    // path, which keeps its leading colon.
    connection.Params = TSQLConnection::InterbaseParams("c:\\velkoran\\dados\\velkoran.bd", "");
    PointModuleConnection(connection, "/nonexistent/", server,
                          ":C:\\velkoran\\interfac\\velkoran.bd");
    EXPECT_EQ(connection.ParamValue("DataBase"), server + ":C:\\velkoran\\interfac\\velkoran.bd");
    EXPECT_TRUE(
        connection.Params.contains("Database=" + server + ":C:\\velkoran\\interfac\\velkoran.bd"));
    EXPECT_FALSE(connection.Connected());
    // Target maps the new text: the host is the server and the database alias is the folder name
    // interfac.
    const FirebirdTarget target = connection.Target();
    EXPECT_EQ(target.host, server);
    EXPECT_EQ(target.database, "interfac");
}

TEST(FirebirdTarget, DatabaseTextMapsToEmbeddedFileOrServerAlias) {
    struct Case {
        QString text;
        bool embedded;
        QString host;
        int port;
        QString database;
    };
    // A text starting with a colon (empty server), or with no server at all, becomes an embedded
    // file under /data named after its folder. The c:\velkoran\dados path without a colon becomes
    // local, and TUTORIAL.BD becomes tutorial. A host prefix gives a server target with the folder
    // lowercased as the alias, and host/port splits off the port, which is -1 when absent.
    const Case cases[] = {
        {":C:\\velkoran\\dados\\velkoran.bd", true, "", -1, "/data/dados.fdb"},
        {":C:\\velkoran\\interfac\\velkoran.bd", true, "", -1, "/data/interfac.fdb"},
        {":C:\\velkoran\\BKPPED\\velkoran.bd", true, "", -1, "/data/bkpped.fdb"},
        {"c:\\velkoran\\dados\\velkoran.bd", true, "", -1, "/data/local.fdb"},
        {"C:\\VELKORAN\\TUTORIAL.BD", true, "", -1, "/data/tutorial.fdb"},
        {"10.0.0.5:C:\\velkoran\\dados\\velkoran.bd", false, "10.0.0.5", -1, "dados"},
        {"127.0.0.1/3051:C:\\velkoran\\BKPPED\\velkoran.bd", false, "127.0.0.1", 3051, "bkpped"},
        {"servidor:C:\\VELKORAN\\INTERFAC\\VELKORAN.BD", false, "servidor", -1, "interfac"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text.toStdString());
        const FirebirdTarget target = MapDatabaseText(item.text, "/data");
        EXPECT_EQ(target.embedded, item.embedded);
        EXPECT_EQ(target.host, item.host);
        EXPECT_EQ(target.port, item.port);
        EXPECT_EQ(target.database, item.database);
    }
}

}  // namespace
}  // namespace velkoran
