/*
 * Checks how the five data modules set up their connections from a pair of server settings: the
 * DataBase text of each connection, the parameters they share, the client library read from
 * CaminhoGDS.txt in the program folder, and the embedded files used when the server settings are
 * empty. The fixture makes a fresh temporary directory the program folder for each test and clears
 * it afterwards, so no test reads another's CaminhoGDS.txt. Modules builds TDM5, TDM4, TDM, TDM2
 * and TDM3 in that order.
 */
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm3.h"
#include "data/modules/tdm4.h"
#include "data/modules/tdm5.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace velkoran;

namespace {

// The five modules created in the start-up order, for one pair of server settings.
struct Modules {
    // Members are built in declaration order, which this list matches, so reordering the fields
    // changes the start-up order.
    explicit Modules(const DatabaseServers& servers)
        : dm5(servers), dm4(servers), dm(servers), dm2(servers), dm3(servers) {}
    TDM5 dm5;
    TDM4 dm4;
    TDM dm;
    TDM2 dm2;
    TDM3 dm3;

    // The pointers refer to this object's members and are valid only while it lives.
    std::vector<std::pair<const char*, TSQLConnection*>> connections() {
        return {{"TDM5.SQLConnection5", &dm5.SQLConnection5},
                {"TDM4.SQLConnection4", &dm4.SQLConnection4},
                {"TDM.SQLConnection1", &dm.SQLConnection1},
                {"TDM.sqlconECFATS", &dm.sqlconECFATS},
                {"TDM.SQLConnectionTutorial", &dm.SQLConnectionTutorial},
                {"TDM2.SQLConnection1", &dm2.SQLConnection1},
                {"TDM3.SQLConnection1", &dm3.SQLConnection1},
                {"TDM3.Brondessa", &dm3.Brondessa}};
    }
};

class ModuleConnections : public ::testing::Test {
  protected:
    // The program folder is cleared again in TearDown, before the temporary directory is removed.
    void SetUp() override { setProgramFolder(folder_.path() + "/"); }
    void TearDown() override { setProgramFolder({}); }
    QTemporaryDir folder_;
};

}  // namespace

TEST_F(ModuleConnections, DataBaseTextOfEveryConnectionForTheServerSettings) {
    const QString central =
        QStringLiteral("servidor-central.farmacia.local");  // 31 > 30: kept whole
    // The first setting is the central server, used by TDM5, TDM4, TDM.SQLConnection1 and TDM2.
    // The second is used only by TDM3.SQLConnection1, the BKPPED path. sqlconECFATS, the tutorial
    // connection and Brondessa name local files with no server prefix.
    Modules modules({central, "10.0.0.9"});
    const std::map<QString, QString> expected = {
        {"TDM5.SQLConnection5", central + ":C:\\velkoran\\dados\\velkoran.bd"},
        {"TDM4.SQLConnection4", central + ":C:\\velkoran\\dados\\velkoran.bd"},
        {"TDM.SQLConnection1", central + ":C:\\velkoran\\dados\\velkoran.bd"},
        {"TDM.sqlconECFATS", "c:\\velkoran\\dados\\velkoran.bd"},
        {"TDM.SQLConnectionTutorial", "C:\\VELKORAN\\TUTORIAL.BD"},
        {"TDM2.SQLConnection1", central + ":C:\\velkoran\\interfac\\velkoran.bd"},
        {"TDM3.SQLConnection1", "10.0.0.9:C:\\velkoran\\BKPPED\\velkoran.bd"},
        {"TDM3.Brondessa", "c:\\velkoran\\dados\\velkoran.bd"},
    };
    // Every connection starts disconnected, with user sysdba and dialect 3.
    for (const auto& [name, connection] : modules.connections()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(connection->ParamValue("DataBase"), expected.at(name));
        EXPECT_FALSE(connection->Connected());
        EXPECT_EQ(connection->ParamValue("User_Name"), "sysdba");
        EXPECT_EQ(connection->ParamValue("SQLDialect"), "3");
        // Only SQLConnection4, SQLConnection5 and Brondessa set ServerCharSet to win1252; the
        // others leave it empty.
        const bool win1252 = QString(name).contains("SQLConnection4") ||
                             QString(name).contains("SQLConnection5") ||
                             QString(name).contains("Brondessa");
        EXPECT_EQ(connection->ParamValue("ServerCharSet"), win1252 ? "win1252" : "");
    }
    EXPECT_FALSE(modules.dm.SQLConnection1.KeepConnection);
    EXPECT_EQ(modules.dm.SQLConnection1.ConnectionName, "VELKORAN");
    EXPECT_EQ(modules.dm3.SQLConnection1.ConnectionName, "BkpPed");
    // The global pointers DM5 and DM3 refer to the instances just built.
    EXPECT_EQ(DM5, &modules.dm5);
    EXPECT_EQ(DM3, &modules.dm3);
}

TEST_F(ModuleConnections, EmptyServerSettingsLeadToTheEmbeddedFiles) {
    Modules modules({});
    // With no server settings, each listed connection maps to an embedded file named after its
    // path: dados, local, tutorial, interfac and bkpped. Connections missing from this map are
    // skipped.
    const std::map<QString, QString> names = {
        {"TDM5.SQLConnection5", "dados"},          {"TDM.sqlconECFATS", "local"},
        {"TDM.SQLConnectionTutorial", "tutorial"}, {"TDM2.SQLConnection1", "interfac"},
        {"TDM3.SQLConnection1", "bkpped"},         {"TDM3.Brondessa", "local"},
    };
    for (const auto& [name, connection] : modules.connections()) {
        if (!names.count(name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_TRUE(connection->Target().embedded);
        EXPECT_EQ(connection->Target().name, names.at(name));
    }
}

// The first line of "CaminhoGDS.txt" names the folder of the client library, with or without
// its closing backslash; without the file or with an empty line the designed library stays.
TEST_F(ModuleConnections, ClientLibraryFromCaminhoGds) {
    struct Case {
        // nullopt means the file is not written at all.
        std::optional<QStringList> file;
        const char* library;
    };
    const Case cases[] = {
        {QStringList{"D:\\Firebird"}, "D:\\Firebird\\GDS32.DLL"},
        {QStringList{"D:\\Firebird\\", "E:\\Outro"}, "D:\\Firebird\\GDS32.DLL"},
        {QStringList{""}, "gds32.dll"},
        {std::nullopt, "gds32.dll"},
    };
    const QString file = folder_.filePath("CaminhoGDS.txt");
    for (const Case& c : cases) {
        // Removing the file first keeps one case's file out of a case that expects none.
        QFile::remove(file);
        if (c.file) {
            ASSERT_TRUE(writeLines(file, *c.file));
        }
        Modules modules({"10.0.0.5", "10.0.0.9"});
        // The five server connections take their library from the file; Brondessa keeps gds32.dll
        // in every case.
        for (TSQLConnection* connection :
             {&modules.dm5.SQLConnection5, &modules.dm4.SQLConnection4, &modules.dm.SQLConnection1,
              &modules.dm2.SQLConnection1, &modules.dm3.SQLConnection1}) {
            SCOPED_TRACE(connection->Name.toStdString());
            EXPECT_EQ(connection->VendorLib, c.library);
        }
        EXPECT_EQ(modules.dm3.Brondessa.VendorLib, "gds32.dll");
    }
}

TEST_F(ModuleConnections, TheWorkAreaModuleStartsWithoutTheUnprintedWarningShown) {
    // Built with empty server settings, since only the flag's starting value is checked.
    TDM2 dm2({});
    EXPECT_FALSE(dm2.UnprintedWarningShown);
}
