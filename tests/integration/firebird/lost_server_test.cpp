#include <gtest/gtest.h>

#include <QSqlQuery>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "exception/base/utils/class_names.h"
#include "exception/capture/hooks/raise_sink.h"
#include "framework/db_errors.h"
#include "framework/sql_connection.h"
#include "framework/sql_dataset.h"
#include "tests/support/firebird_test_server.h"
#include "tests/support/qt_printers.h"

namespace velkoran {
namespace {

const QString kDadosPath = QStringLiteral(":C:\\velkoran\\dados\\velkoran.bd");

// The client library raises and catches its own exceptions inside its calls; the exception
// library sees every raise, and reports the ones no handler will catch. This keeps those.
class UnhandledRaises : public zivovaduv::TZivovaDuvRaiseSink {
  public:
    UnhandledRaises() { zivovaduv::ActivateHooks(this); }
    ~UnhandledRaises() override { zivovaduv::DeactivateHooks(); }

    void ExceptionRaised(const zivovaduv::TRaiseData& raise,
                         const zivovaduv::TRaiseWalkResult& result) override {
        if (!result.Decision.Handled) {
            std::lock_guard guard(lock_);
            types_.push_back(raise.Type ? zivovaduv::ClassName(*raise.Type) : "?");
        }
    }
    void HandlerEnded(const void*, const zivovaduv::TRaiseData&) override {}
    void FaultCaptured(const zivovaduv::TFaultCapture&) override {}

    std::vector<std::string> Types() {
        std::lock_guard guard(lock_);
        return types_;
    }

  private:
    std::mutex lock_;
    std::vector<std::string> types_;
};

// Runs Work; anything it raises must be EDatabaseError with a text, which is given.
template <typename Work>
QString DatabaseErrorOf(Work work) {
    try {
        work();
    } catch (const EDatabaseError& error) {
        EXPECT_FALSE(error.Message().trimmed().isEmpty());
        return error.Message();
    } catch (...) {
        ADD_FAILURE() << "an exception of a type not the program's left the database layer";
    }
    return {};
}

// The server goes away with a cursor open through Qt's driver and a statement prepared in a
// transaction: letting go of them raises nothing, and every statement after that fails with
// the program's own error and the client's text.
TEST(LostServer, ReleasingIsQuietAndEveryErrorIsTheProgramsOwn) {
    testing::FirebirdTestServer server;
    server.Start();
    TSQLConnection connection("SQLConnection1");
    connection.Params = TSQLConnection::InterbaseParams(server.ServerSetting() + kDadosPath, "");
    connection.Execute("CREATE TABLE CORES (COD INTEGER NOT NULL PRIMARY KEY)");
    connection.Execute("INSERT INTO CORES VALUES (1)");
    connection.Execute("INSERT INTO CORES VALUES (2)");
    auto cursor = std::make_unique<QSqlQuery>(connection.Database());
    ASSERT_TRUE(cursor->exec("SELECT COD FROM CORES"));
    ASSERT_TRUE(cursor->next());
    connection.StartTransaction();
    auto statement = connection.PrepareInTransaction("SELECT COD FROM CORES WHERE COD = ?");
    ASSERT_EQ(statement->Select({1}).Rows.size(), 1u);

    UnhandledRaises raises;
    server.Stop();
    EXPECT_NO_THROW(cursor.reset());
    EXPECT_TRUE(DatabaseErrorOf([&] { statement->Select({2}); }).contains("connection"));
    EXPECT_NO_THROW(statement.reset());
    DatabaseErrorOf([&] { connection.Rollback(); });
    TSQLQuery select(&connection);
    select.SetSQL("SELECT COD FROM CORES");
    EXPECT_TRUE(DatabaseErrorOf([&] { select.Open(); }).contains("connection"));
    // A statement run in a transaction of its own: its error, not the rollback's.
    EXPECT_TRUE(
        DatabaseErrorOf([&] { connection.Execute("DELETE FROM CORES"); }).contains("connection"));
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_NO_THROW(connection.Close());
    EXPECT_EQ(raises.Types(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velkoran
