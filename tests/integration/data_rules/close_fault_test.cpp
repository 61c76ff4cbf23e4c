// A close made to fail half-way, by the server refusing a statement or by the program being
// killed: afterwards the order is either still whole in the work area and the central database
// as it was, or closed whole centrally and gone from the work area.
#include "data/rules/close_order.h"
#include "framework/sql_connection.h"
#include "tests/integration/data_rules/close_fixture.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string_view>

extern char** environ;

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::CloseTest;

namespace {

// An older central copy of the order, which a failed close must leave as it is.
std::vector<SeedRow> OrderAndOldCopy() {
    std::vector<SeedRow> rows = CloseTest::OrderWithItems();
    rows.push_back({"PEDIDOS", kCentral, {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"NOME", "ANTIGO"}}});
    rows.push_back(
        {"ITENS",
         kCentral,
         {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"CODPROD", "1"}, {"NUMLOTEMEDICAM", "X"}}});
    return rows;
}

const QString kReplace = "ATENÇÃO: Já existe o pedido 01.7 no banco de dados. Deseja substituí-lo?";

struct ServerFault {
    const char* table;
    const char* event;
    const char* condition;
};

void PrintTo(const ServerFault& fault, std::ostream* out) {
    *out << fault.table << " " << fault.event;
}

class ServerFaultTest : public CloseTest, public ::testing::WithParamInterface<ServerFault> {};

}  // namespace

TEST_P(ServerFaultTest, LeavesTheOldStateWhole) {
    CreateModules(OrderAndOldCopy());
    const ServerFault& fault = GetParam();
    Execute(kCentral, "create exception VELKORAN_FALHA 'falha injetada'");
    Execute(kCentral, QString("create trigger FALHA for %1 %2 as begin if (%3) then exception "
                              "VELKORAN_FALHA; end")
                          .arg(fault.table, fault.event, fault.condition));
    const QStringList centralOrder = RowsOf(kCentral, "PEDIDOS");
    const QStringList centralItems = RowsOf(kCentral, "ITENS");
    const QStringList workOrder = RowsOf(kInterface, "PEDIDOS");
    const QStringList workItems = RowsOf(kInterface, "ITENS");
    const int stock = Count(kCentral, "select sum(SALDOPREVISTO) from ESTLOTE");
    prompts_.answer(mrYes, kReplace);

    EXPECT_FALSE(Close());

    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS"), centralOrder);
    EXPECT_EQ(RowsOf(kCentral, "ITENS"), centralItems);
    EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=1 ENTREGAR=1");
    EXPECT_EQ(RowsOf(kInterface, "PEDIDOS"), workOrder);
    EXPECT_EQ(RowsOf(kInterface, "ITENS"), workItems);
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
    EXPECT_EQ(Movements(), 0);
    EXPECT_EQ(Count(kCentral, "select sum(SALDOPREVISTO) from ESTLOTE"), stock);
    EXPECT_FALSE(dm_->SQLConnection1.InTransaction());
    EXPECT_TRUE(prompts_.texts().last().contains("falha injetada"))
        << prompts_.texts().last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, ServerFaultTest,
    ::testing::Values(ServerFault{"ENTREGAR", "before delete", "1 = 1"},
                      ServerFault{"PEDIDOS", "before insert", "1 = 1"},
                      ServerFault{"ITENS", "before insert", "new.ORDEM = 2"},
                      ServerFault{"MOVEST", "before insert", "new.LOTE = 'L3'"},
                      ServerFault{"ESTLOTE", "before update", "new.LOTE = 'L2'"}),
    [](const auto& info) {
        return std::string(info.param.table) + "_" +
               (info.param.event[7] == 'd'   ? "delete"
                : info.param.event[7] == 'i' ? "insert"
                                             : "update");
    });

namespace {

constexpr char kFolderVariable[] = "VELKORAN_CLOSE_KILL_FOLDER";
constexpr char kPointVariable[] = "VELKORAN_CLOSE_KILL_POINT";

// The points at which the child kills itself: three steps the close shows, and the work
// area's delete after its dependent rows went but before its commit.
const char* const kKillPoints[] = {"Atualizando a tabela ITENS.",
                                   "Fechando as tabelas do Banco de Dados.",
                                   "Atualização do Banco de Dados concluída.", "work-area delete"};

class KilledCloseTest : public CloseTest, public ::testing::WithParamInterface<int> {
  protected:
    // Runs this test program's child test on the databases, killed at the point.
    int RunKilledChild(int point) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> args = {self, "--gtest_also_run_disabled_tests",
                                         "--gtest_filter=CloseChild.DISABLED_ClosesUntilKilled"};
        // The child is killed before it can remove its folders: they are made in this test's
        // program folder, which this test removes.
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string_view(*e).rfind("TMPDIR=", 0) != 0)
                env.emplace_back(*e);
        }
        env.push_back("TMPDIR=" + program_.path().toStdString());
        env.push_back(std::string(kFolderVariable) + "=" + folder_.Path().toStdString());
        env.push_back(std::string(kPointVariable) + "=" + std::to_string(point));
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t child = 0;
        if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        int status = 0;
        waitpid(child, &status, 0);
        return WIFSIGNALED(status) ? WTERMSIG(status) : -WEXITSTATUS(status) - 100;
    }
};

}  // namespace

TEST_P(KilledCloseTest, NoHalfOrderAndNoLostOrder) {
    CreateModules(OrderWithItems());
    const QStringList workOrder = RowsOf(kInterface, "PEDIDOS");
    const QStringList workItems = RowsOf(kInterface, "ITENS");
    dm3_.reset();
    dm2_.reset();
    dm_.reset();

    ASSERT_EQ(RunKilledChild(GetParam()), SIGKILL);

    // What the restarted program finds before and after it completes interrupted closes.
    const bool closedCentrally = !RowsOf(kCentral, "PEDIDOS").isEmpty();
    const DatabaseServers servers;
    dm_ = std::make_unique<TDM>(servers);
    dm2_ = std::make_unique<TDM2>(servers);
    FinishInterruptedCloses(*dm_, *dm2_, "01");
    if (closedCentrally) {
        EXPECT_GE(GetParam(), 2);
        EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=3 ENTREGAR=0");
        EXPECT_EQ(RowsOf(kCentral, "ITENS"), workItems);
        EXPECT_EQ(Movements(), kItems);
        EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=0 ITENS=0 ENTREGAR=0");
    } else {
        EXPECT_LT(GetParam(), 2);
        EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=0 ITENS=0 ENTREGAR=1");
        EXPECT_EQ(Movements(), 0);
        EXPECT_EQ(RowsOf(kInterface, "PEDIDOS"), workOrder);
        EXPECT_EQ(RowsOf(kInterface, "ITENS"), workItems);
        EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
        // The order closes normally afterwards.
        EXPECT_TRUE(Close());
        EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=3 ENTREGAR=0");
        EXPECT_EQ(Movements(), kItems);
    }
}

INSTANTIATE_TEST_SUITE_P(EachPoint, KilledCloseTest,
                         ::testing::Range(0, static_cast<int>(std::size(kKillPoints))));

// The child of KilledCloseTest: closes the order on the parent's databases and kills itself at
// the point it was given.
class CloseChild : public CloseTest {};

TEST_F(CloseChild, DISABLED_ClosesUntilKilled) {
    const char* folder = std::getenv(kFolderVariable);
    const char* point = std::getenv(kPointVariable);
    ASSERT_TRUE(folder != nullptr && point != nullptr);
    const QString killAt = kKillPoints[std::atoi(point)];
    TSQLConnection::SetDataFolder(QString::fromLocal8Bit(folder));
    const DatabaseServers servers;
    dm_ = std::make_unique<TDM>(servers);
    dm2_ = std::make_unique<TDM2>(servers);
    OpenWorkAreaOrders();
    auto killHere = [](const QString& at, const QString& now) {
        if (at == now)
            std::raise(SIGKILL);
    };
    CloseOrderEvents events;
    events.ClosingStep = [&](const QString& now) { killHere(killAt, now); };
    const auto afterDelete = dm2_->PEDIDOS.AfterDelete;
    dm2_->PEDIDOS.AfterDelete = [&, afterDelete](TClientDataSet& orders) {
        killHere(killAt, "work-area delete");
        afterDelete(orders);
    };
    CloseCurrentOrder(*dm_, *dm2_, events);
    FAIL() << "not killed";
}
