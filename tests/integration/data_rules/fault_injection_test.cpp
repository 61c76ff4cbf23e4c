// Deletes that take dependent rows with them, and stock movements, made to fail half-way by a
// trigger the test adds: the data must be exactly as before.
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::ClosingMovement;
using velkoran::testing::RulesTest;

namespace {

SeedRow Row(const char* table, unsigned databases,
            std::vector<std::pair<const char*, QVariant>> values) {
    return {table, databases, std::move(values)};
}

class FaultTest : public RulesTest {
  protected:
    // A trigger that refuses every delete (or update) of the table, or only the rows the
    // condition picks.
    void Refuse(Database database, const char* table, const char* event = "delete",
                const QString& condition = "1 = 1") {
        Execute(database, "create exception VELKORAN_FALHA 'falha injetada'");
        Execute(database, QString("create trigger FALHA_%1 for %1 before %2 as begin if (%3) "
                                  "then exception VELKORAN_FALHA; end")
                              .arg(table, event, condition));
    }
    void Allow(Database database, const char* table) {
        Execute(database, QString("drop trigger FALHA_%1").arg(table));
        Execute(database, "drop exception VELKORAN_FALHA");
    }
    // Rows of every listed table, as one text to compare before and after.
    QString Snapshot(Database database, const std::vector<const char*>& tables) {
        QStringList counts;
        for (const char* table : tables)
            counts << QString("%1=%2").arg(table).arg(
                Count(database, QString("select count(*) from %1").arg(table)));
        return counts.join(' ');
    }
    // The delete fails, and for the injected refusal, not for another reason (a wrong
    // statement would leave the data as before too): the refusal comes as the delete's error
    // or, where the data module's reconcile handler takes it, in the message shown for it.
    void DeleteRefusedByTheTrigger(TClientDataSet& dataSet) {
        const qsizetype shown = prompts_.texts().size();
        try {
            dataSet.Delete();
        } catch (const Exception& error) {
            EXPECT_TRUE(error.Message().contains("falha injetada")) << error.what();
            return;
        }
        const QString messages = prompts_.texts().mid(shown).join('\n');
        EXPECT_TRUE(messages.contains("falha injetada"))
            << "the delete went through, or failed unsaid: " << messages.toStdString();
    }
};

std::vector<SeedRow> CentralOrder() {
    auto row = [](const char* table, std::vector<std::pair<const char*, QVariant>> more) {
        SeedRow r{table, kCentral, {{"ESTACAO", "01"}}};
        r.values.emplace_back(
            QLatin1String(table) == QLatin1String("ENTREGAR") ? "PEDIDO" : "NPEDIDO", 5);
        r.values.insert(r.values.end(), more.begin(), more.end());
        return r;
    };
    return {row("PEDIDOS", {{"TIPOPEDIDO", "Pedido"}}),
            row("PEDIFORM", {{"NFORMULA", 1}}),
            row("COMPEDID", {{"NFORMULA", 1}, {"COMPONENTE", "CAFEINA"}}),
            row("COMPEDID", {{"NFORMULA", 1}, {"COMPONENTE", "AMIDO"}}),
            row("ITENS", {{"CODPROD", "789100"}, {"NUMLOTEMEDICAM", "L1"}}),
            row("ENTREGAR", {{"NOME", "ANA"}})};
}

}  // namespace

// Whichever statement of the order's delete fails, the order keeps its formulas, components,
// items and delivery, and the order list still shows it.
TEST_F(FaultTest, ACentralOrderIsDeletedWholeOrNotAtAll) {
    CreateModules(CentralOrder());
    const std::vector<const char*> tables = {"PEDIDOS", "PEDIFORM", "COMPEDID", "ITENS",
                                             "ENTREGAR"};
    const QString before = Snapshot(kCentral, tables);
    for (const char* failing : {"COMPEDID", "PEDIFORM", "ITENS", "ENTREGAR", "PEDIDOS"}) {
        SCOPED_TRACE(failing);
        Refuse(kCentral, failing);
        dm_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_Pedidos) +
                                          " from PEDIDOS order by NPEDIDO");
        dm_->PEDIDOS.Open();
        DeleteRefusedByTheTrigger(dm_->PEDIDOS);
        EXPECT_EQ(Snapshot(kCentral, tables), before);
        EXPECT_EQ(dm_->PEDIDOS.RecordCount(), 1);
        EXPECT_FALSE(dm_->SQLConnection1.InTransaction());
        dm_->PEDIDOS.Close();
        Allow(kCentral, failing);
    }
    dm_->PEDIDOS.Open();
    dm_->PEDIDOS.Delete();
    EXPECT_EQ(Snapshot(kCentral, tables), "PEDIDOS=0 PEDIFORM=0 COMPEDID=0 ITENS=0 ENTREGAR=0");
}

TEST_F(FaultTest, AReceivableIsDeletedWithItsInstalmentsOrNotAtAll) {
    CreateModules({Row("CONTASPR", kCentral, {{"CODIGOCPR", 3}, {"ESTACAO", "01"}}),
                   Row("PARCELAS", kCentral,
                       {{"CODIGOPARC", 1},
                        {"CODIGOCPR", 3},
                        {"ESTACAO", "01"},
                        {"NPEDIDO", 5},
                        {"NUMPARCELA", 1}}),
                   Row("PARCELAS", kCentral,
                       {{"CODIGOPARC", 2},
                        {"CODIGOCPR", 3},
                        {"ESTACAO", "01"},
                        {"NPEDIDO", 5},
                        {"NUMPARCELA", 1}})});
    for (const char* failing : {"PARCELAS", "CONTASPR"}) {
        SCOPED_TRACE(failing);
        Refuse(
            kCentral, failing, "delete",
            QLatin1String(failing) == QLatin1String("PARCELAS") ? "old.CODIGOPARC = 2" : "1 = 1");
        dm_->CONTASPR.Open();
        DeleteRefusedByTheTrigger(dm_->CONTASPR);
        EXPECT_EQ(Snapshot(kCentral, {"CONTASPR", "PARCELAS"}), "CONTASPR=1 PARCELAS=2");
        EXPECT_EQ(dm_->CONTASPR.RecordCount(), 1);
        dm_->CONTASPR.Close();
        Allow(kCentral, failing);
    }
}

TEST_F(FaultTest, AWorkAreaOrderIsDeletedWithItsItemsAndDeliveryOrNotAtAll) {
    auto order = [](int number) {
        return Row("PEDIDOS", kInterface,
                   {{"ESTACAO", "01"}, {"NPEDIDO", number}, {"TIPOPEDIDO", "Orçam"}});
    };
    auto item = [](const char* product) {
        return Row("ITENS", kInterface,
                   {{"ESTACAO", "01"},
                    {"NPEDIDO", 7},
                    {"CODPROD", product},
                    {"NUMLOTEMEDICAM", "."},
                    {"ORDEM", 1}});
    };
    CreateModules({order(7), order(8), item("A"), item("B"),
                   Row("ENTREGAR", kInterface, {{"ESTACAO", "01"}, {"PEDIDO", 7}})});
    const std::vector<const char*> tables = {"PEDIDOS", "ITENS", "ENTREGAR"};
    for (const char* failing : {"ITENS", "ENTREGAR", "PEDIDOS"}) {
        SCOPED_TRACE(failing);
        Refuse(kInterface, failing, "delete",
               QLatin1String(failing) == QLatin1String("ITENS") ? "old.CODPROD = 'B'" : "1 = 1");
        OpenWorkAreaOrders();
        ASSERT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 7);
        DeleteRefusedByTheTrigger(dm2_->PEDIDOS);
        EXPECT_EQ(Snapshot(kInterface, tables), "PEDIDOS=2 ITENS=2 ENTREGAR=1");
        EXPECT_EQ(dm2_->PEDIDOS.RecordCount(), 2);
        EXPECT_FALSE(dm2_->SQLConnection1.InTransaction());
        dm2_->PEDIDOS.Close();
        Allow(kInterface, failing);
    }
}

namespace {

SeedRow StockItem(const char* batch, int line, double quantity) {
    return Row("ITENS", kInterface | kCentral,
               {{"ESTACAO", "01"},
                {"NPEDIDO", 7},
                {"CODPROD", "7891000100"},
                {"NUMLOTEMEDICAM", batch},
                {"ORDEM", line},
                {"QDE", quantity},
                {"DESCRICAO", "DIPIRONA 500MG"},
                {"FABRICANTE", "FORN A"},
                {"LABORATORIO", "Almoxarifado"},
                {"UNIDADE", "CX"}});
}

SeedRow StockBatch(const char* batch, double balance) {
    return Row("ESTLOTE", kCentral,
               {{"DESCRICAO", "DIPIRONA 500MG"},
                {"CODIGO", "7891000100"},
                {"LOTE", batch},
                {"FORNECEDOR", "FORN A"},
                {"LABORATORIO", "Almoxarifado"},
                {"SALDOPREVISTO", balance},
                {"SALDOCORRENTE", balance}});
}

// The movement closing the order wrote for the item, with DAV/ECF off: out of both balances.
}  // namespace

class StockFaultTest : public FaultTest {
  protected:
    void SetUp() override {
        CreateModules({Row("PEDIDOS", kInterface,
                           {{"ESTACAO", "01"},
                            {"NPEDIDO", 7},
                            {"TIPOPEDIDO", "Pedido"},
                            {"VETF", "010000000"}}),
                       StockItem("L1", 1, 3), StockItem("L2", 2, 2), StockItem("L3", 3, 4),
                       StockBatch("L1", 10), StockBatch("L2", 20), StockBatch("L3", 30),
                       ClosingMovement(1, "L1", 3, true), ClosingMovement(2, "L2", 2, true),
                       ClosingMovement(3, "L3", 4, true)});
    }
    QString Stock() {
        QStringList balances;
        for (const char* batch : {"L1", "L2", "L3"})
            balances << QString::number(Count(
                kCentral,
                QString("select cast(SALDOCORRENTE as integer) from ESTLOTE where LOTE = '%1'")
                    .arg(batch)));
        return balances.join('/') +
               QString(" movements=%1")
                   .arg(Count(kCentral, "select count(*) from MOVEST where QUANTIDADE < 0"));
    }
};

// The item's delete fails in the work area: its reversal is taken back, and the retry, once
// the delete can go through, reverses once.
TEST_F(StockFaultTest, AnItemDeleteThatFailsLeavesTheStockAsItWas) {
    Refuse(kInterface, "ITENS");
    OpenWorkAreaOrders();
    dm2_->ITENS.Last();
    prompts_.answer(mrYes, QString("Posso fazer o estorno deste item no estoque?"));
    EXPECT_THROW(dm2_->ITENS.Delete(), EReconcileError);
    EXPECT_EQ(Stock(), "10/20/30 movements=0");
    EXPECT_EQ(dm2_->ITENS.RecordCount(), 3);
    EXPECT_FALSE(dm_->SQLConnection1.InTransaction());

    Allow(kInterface, "ITENS");
    dm2_->ITENS.Last();
    ASSERT_EQ(dm2_->ITENS.FieldByName("NUMLOTEMEDICAM").AsString(), "L3");
    prompts_.answer(mrYes, QString("Posso fazer o estorno deste item no estoque?"));
    dm2_->ITENS.Delete();
    EXPECT_EQ(Stock(), "10/20/34 movements=1");
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 2);
}

// The reversal itself fails: the item is not deleted and nothing was moved.
TEST_F(StockFaultTest, AReversalThatFailsKeepsTheItem) {
    Refuse(kCentral, "ESTLOTE", "update");
    OpenWorkAreaOrders();
    prompts_.answer(mrYes, QString("Posso fazer o estorno deste item no estoque?"));
    EXPECT_THROW(dm2_->ITENS.Delete(), EDatabaseError);
    EXPECT_EQ(Stock(), "10/20/30 movements=0");
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 3);
    EXPECT_EQ(dm2_->ITENS.RecordCount(), 3);
}

// The reversal of a whole order fails at its second item: the first item's movement and
// balance are taken back with it.
TEST_F(StockFaultTest, AWholeOrderReversalIsWrittenTogetherOrNotAtAll) {
    Refuse(kCentral, "ESTLOTE", "update", "old.LOTE = 'L2'");
    OpenWorkAreaOrders();
    EXPECT_THROW(ReverseCurrentStock(*dm_, *dm2_), EDatabaseError);
    EXPECT_EQ(Stock(), "10/20/30 movements=0");
    EXPECT_FALSE(dm_->SQLConnection1.InTransaction());
    Allow(kCentral, "ESTLOTE");
    ReverseCurrentStock(*dm_, *dm2_);
    EXPECT_EQ(Stock(), "13/22/34 movements=3");
    EXPECT_EQ(Count(kCentral, "select count(distinct CODMOVEST) from MOVEST"), 6);
}

// Inside a transaction of the caller a failed movement is undone to its own start: the
// movements before it stay in the caller's transaction, for the caller to commit.
TEST_F(StockFaultTest, AMovementInTheCallersTransactionUndoesOnlyItself) {
    Refuse(kCentral, "ESTLOTE", "update", "old.LOTE = 'L2'");
    OpenWorkAreaOrders();
    TSQLConnection& central = dm_->SQLConnection1;
    central.StartTransaction();
    TClientDataSet& items = dm2_->ITENS;
    items.First();
    PostStockMovement(*dm_, *dm2_, "Corrente", "Sim");
    items.Next();
    EXPECT_THROW(PostStockMovement(*dm_, *dm2_, "Corrente", "Sim"), EDatabaseError);
    EXPECT_TRUE(central.InTransaction());
    central.Commit();
    EXPECT_EQ(Stock(), "13/20/30 movements=1");
}
