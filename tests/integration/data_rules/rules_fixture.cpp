/*
 * Sets up and tears down the shared environment of the rules tests and gives them helpers to
 * reseed tables, open the station's orders and build file paths. The constructor points both the
 * program folder and the share root at one temporary directory and sets the login globals. The
 * destructor clears them again, and the temporary directory is removed only after its body, when
 * the member is destroyed.
 */
#include "tests/integration/data_rules/rules_fixture.h"

#include "data/rules/sql_helpers.h"
#include "data/session/login_values.h"
#include "platform/program_folder.h"
#include "platform/share_path.h"

#include <QDir>

namespace velkoran::testing {

RulesTest::RulesTest() {
    // The program folder is given with a trailing slash and the share root without one;
    // ProgramPath adds its own slash.
    setProgramFolder(program_.path() + "/");
    setShareRoot(program_.path());
    // The station's work folder, which WorkFolderPath builds on.
    QDir(program_.path()).mkdir("Interfac01");
    // Empty settings first, so every test starts from the same base before the two values below.
    UseSettings({});
    ChangeSettings([](SiteSettings& s) {
        s.CentralServerAddress = "servidor";
        s.SharedFolderName = "velkoran";
    });
    CurrentStation = "01";
    UpperLoginName = "MARIA";
    CurrentUserName = "Maria";
}

RulesTest::~RulesTest() {
    UseSettings({});
    CurrentStation.clear();
    UpperLoginName.clear();
    CurrentUserName.clear();
    setShareRoot({});
    setProgramFolder({});
}

void RulesTest::Reseed(const std::vector<const char*>& tables,
                       const std::vector<schema::SeedRow>& rows) {
    for (const char* name : tables) {
        for (schema::Database database : schema::kAllDatabases) {
            // FindTable's result is dereferenced, so every name must be a table the schema knows;
            // tables not listed keep their rows.
            if (schema::FindTable(name)->isIn(database))
                Execute(database, QStringLiteral("delete from ") + name);
        }
    }
    for (const schema::SeedRow& row : rows) {
        for (schema::Database database : schema::kAllDatabases) {
            // databases is a bit mask: a row marked kInterface | kCentral is inserted into both.
            if (row.databases & database)
                Execute(database, schema::InsertStatement(row, database));
        }
    }
}

void RulesTest::OpenWorkAreaOrders() {
    // Fixed to station '01' and ordered by NPEDIDO, so the lowest order number is current on open
    // and Next goes to the next number.
    dm2_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM2", dm2_->SQLDS_Pedidos) +
                                       " from PEDIDOS where ESTACAO = '01' order by NPEDIDO");
    dm2_->PEDIDOS.Open();
}

QString RulesTest::ProgramPath(const QString& name) const {
    return program_.path() + "/" + name;
}

QString RulesTest::WorkFolderPath(const QString& name) const {
    return program_.path() + "/Interfac01/" + name;
}

// USADOESTPREV is always "1"; only the current-balance flag follows usedCurrent.
schema::SeedRow ClosingMovement(int code, const char* batch, double quantity, bool usedCurrent) {
    return {"MOVEST",
            schema::kCentral,
            {{"CODMOVEST", code},
             {"ESTACAO", "01"},
             {"NPEDIDO", 7},
             {"CODPROD", "7891000100"},
             {"LOTE", batch},
             {"FORNECEDOR", "FORN A"},
             {"DESCRICAO", "DIPIRONA 500MG"},
             {"LABORATORIO", "Almoxarifado"},
             {"QUANTIDADE", quantity},
             {"USADOESTPREV", "1"},
             {"USADOESTCOR", usedCurrent ? "1" : "0"}}};
}

}  // namespace velkoran::testing
