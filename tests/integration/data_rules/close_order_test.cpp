// Closing a work-area order into the central database, and restoring it, on embedded
// databases.
#include "data/rules/close_order.h"
#include "data/rules/central_rules.h"
#include "data/rules/restore_order.h"
#include "data/rules/sql_helpers.h"
#include "tests/integration/data_rules/close_fixture.h"
#include "tests/support/qt_printers.h"

#include <functional>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::CloseTest;

namespace {

// The row with the columns the close changes given their expected central values.
QStringList Expected(QStringList row, const QString& count, const QString& vetF) {
    QStringList lines = row.join('\n').split('\n');
    for (QString& line : lines) {
        if (line.startsWith("ENTREGUEPOR="))
            line = "ENTREGUEPOR=" + count;
        else if (line.startsWith("VETF="))
            line = "VETF=" + vetF;
        else if (line.startsWith("VENDEDOR="))
            line = "VENDEDOR=<null>";
        else if (line.startsWith("SITENTREGA="))
            line = "SITENTREGA=P1";
    }
    return {lines.join('\n')};
}

}  // namespace

TEST(CloseCounts, CountAndClosedFlag) {
    struct Case {
        const char* before;
        const char* after;
    };
    for (const Case& c : {Case{"", "1"}, Case{"3", "4"}, Case{"MARIA", "1"}, Case{"0", "1"}})
        EXPECT_EQ(NextCloseCount(c.before), c.after) << c.before;
    for (const Case& c :
         {Case{"000", "010"}, Case{"", " 1"}, Case{"1", "11"}, Case{"100000000", "110000000"}})
        EXPECT_EQ(WithClosedFlag(c.before), c.after) << c.before;
}

TEST_F(CloseTest, CopiesEveryColumnAndEmptiesTheWorkArea) {
    CreateModules(OrderWithItems());
    const QStringList order = RowsOf(kInterface, "PEDIDOS");
    const QStringList items = RowsOf(kInterface, "ITENS");
    ASSERT_EQ(items.size(), kItems);

    ASSERT_TRUE(Close());

    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS"), Expected(order, "4", "010000000"));
    EXPECT_EQ(RowsOf(kCentral, "ITENS"), items);
    // The delivery row is not copied and the central one is gone.
    EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=3 ENTREGAR=0");
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=0 ITENS=0 ENTREGAR=0");
    EXPECT_EQ(Movements(), kItems);
    EXPECT_EQ(Count(kCentral, "select sum(SALDOPREVISTO) from ESTLOTE"), 300 - (1 + 2 + 3));
    EXPECT_EQ(reported_.steps,
              QStringList({"Fechando o pedido 01.7. Aguarde...", "Atualizando a tabela ITENS.",
                           "Fechando as tabelas do Banco de Dados.",
                           "Atualização do Banco de Dados concluída."}));
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

// A central column that cannot take the work area's value (a site whose central table differs)
// is named, field by field, and the rest of the order and its items is copied all the same.
TEST_F(CloseTest, AFieldTheCentralTableCannotTakeIsNamedAndTheCopyGoesOn) {
    CreateModules(OrderWithItems({{"OBS1", "LEVAR ATE AS 10H"}}));
    Execute(kCentral, "alter table PEDIDOS drop OBS1");
    Execute(kCentral, "alter table PEDIDOS add OBS1 integer");
    Execute(kCentral, "alter table ITENS drop UNIDADE");
    Execute(kCentral, "alter table ITENS add UNIDADE integer");
    ASSERT_EQ(Rows(kInterface, "select count(*) from ITENS where UNIDADE > ''"),
              QStringList{QString::number(kItems)});

    ASSERT_TRUE(Close()) << prompts_.texts().join('|').toStdString();

    const QStringList shown = prompts_.texts();
    ASSERT_EQ(shown.size(), 1 + kItems) << shown.join('|').toStdString();
    EXPECT_EQ(shown[0], "Erro tentando tranferir o campo OBS1");
    for (int item = 1; item <= kItems; ++item) {
        EXPECT_TRUE(shown[item].startsWith(
            "ERRO NA ATUALIZAÇÃO DO ITENS\rNOME DO CAMPO: UNIDADE\rCLASSE: EConvertError\rERRO: "))
            << shown[item].toStdString();
    }
    EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=3 ENTREGAR=0");
    EXPECT_EQ(Rows(kCentral, "select coalesce(OBS1, -1) from PEDIDOS where NPEDIDO = 7"),
              QStringList{"-1"});
    EXPECT_EQ(Movements(), kItems);
}

struct DeliveryCase {
    const char* type;
    const char* state;
    bool rollOver;
};

class CentralDeliveryTest : public CloseTest, public ::testing::WithParamInterface<DeliveryCase> {};

// The central copy of an order is pending delivery, a quote's keeps its state; with mandatory
// printing the closed order leaves the work area without the warning of an unprinted one, and
// the orders due on the working delivery date are weighed against the daily capacity.
TEST_P(CentralDeliveryTest, TheCopyIsPendingDeliveryAndWatchesTheCapacity) {
    const DeliveryCase& c = GetParam();
    const QDate saturday(2026, 6, 13);
    ChangeSettings([&](SiteSettings& s) { s.DailyFormulaCapacity = 50; });
    std::vector<SeedRow> rows = OrderWithItems({{"TIPOPEDIDO", c.type},
                                                {"VETF", "000000000"},
                                                {"QDEFORMULAS", 50},
                                                {"DATAENTREGA", saturday}});
    rows.push_back({"PADRAO", kInterface, {{"DATAENTREGA", saturday}}});
    rows.push_back(WorkOrder({{"NPEDIDO", 9}}));
    CreateModules(rows);
    SetWorkingDeliveryDate(saturday);
    OpenWorkAreaOrders();
    dm2_->PEDIDOS.Locate("ESTACAO;NPEDIDO", {"01", 7});
    // Mandatory from here: opening the work area on the unprinted order would warn of it.
    ChangeSettings([](SiteSettings& s) { s.MandatoryRequisitionPrint = true; });

    ASSERT_TRUE(CloseCurrentOrder(*dm_, *dm2_, reported_.Events()));

    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS").join('\n').split('\n').filter("SITENTREGA="),
              QStringList{QString("SITENTREGA=") + c.state});
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=0 ITENS=0 ENTREGAR=0");
    EXPECT_EQ(OrderRows(kInterface, 9), "PEDIDOS=1 ITENS=0 ENTREGAR=0");
    QStringList expected;
    if (c.rollOver)
        expected << "ATENÇÃO: Foi atingida a capacidade de manipulação (50 fórmulas) para entrega "
                    "na data 13/06/26.\rA Data de Entrega dos próximos pedidos será 15/06/26";
    EXPECT_EQ(prompts_.texts().join("|").toStdString(), expected.join("|").toStdString());
}

INSTANTIATE_TEST_SUITE_P(ByType, CentralDeliveryTest,
                         ::testing::Values(DeliveryCase{"Pedido", "P1", true},
                                           DeliveryCase{"Orçam", "FA", false}));

// Restored, changed and closed again: the central copy is replaced, counts its second close,
// and the items keep one forecast movement each.
TEST_F(CloseTest, ARestoredOrderClosesAgainWithoutMoreMovements) {
    CreateModules(OrderWithItems({{"ENTREGUEPOR", QVariant()}, {"VETF", QVariant()}}));
    ASSERT_TRUE(Close());
    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS").join('\n').split('\n').filter("ENTREGUEPOR="),
              QStringList{"ENTREGUEPOR=1"});

    dm_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_Pedidos) +
                                      " from PEDIDOS where ESTACAO = '01' and NPEDIDO = 7");
    dm_->PEDIDOS.Open();
    dm_->SQLDS_Itens.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_Itens) +
                                    " from ITENS where ESTACAO = '01' and NPEDIDO = 7");
    dm_->ITENS.Open();
    RestoreOrder(*dm_, *dm2_);
    const QStringList restored = RowsOf(kInterface, "PEDIDOS");
    EXPECT_TRUE(restored.join('\n').contains("\nVENDEDOR=Maria\n"));
    EXPECT_TRUE(restored.join('\n').contains("\nVETF= 1\n"));
    EXPECT_EQ(RowsOf(kInterface, "ITENS"), RowsOf(kCentral, "ITENS"));

    prompts_.answer(mrYes,
                    "ATENÇÃO: Já existe o pedido 01.7 no banco de dados. Deseja "
                    "substituí-lo?");
    ASSERT_TRUE(Close());
    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS").join('\n').split('\n').filter("ENTREGUEPOR="),
              QStringList{"ENTREGUEPOR=2"});
    EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=1 ITENS=3 ENTREGAR=0");
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=0 ITENS=0 ENTREGAR=0");
    EXPECT_EQ(Movements(), kItems);
}

struct RestoreCase {
    const char* seller;
    const char* message;
};

void PrintTo(const RestoreCase& c, std::ostream* out) {
    *out << c.seller;
}

class RestoreRefusalTest : public CloseTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreRefusalTest, NothingIsCopied) {
    CreateModules({WorkOrder({{"VENDEDOR", GetParam().seller}}),
                   {"PEDIDOS", kCentral, {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"NOME", "X"}}}});
    dm_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM", dm_->SQLDS_Pedidos) +
                                      " from PEDIDOS where NPEDIDO = 7");
    dm_->PEDIDOS.Open();
    const QStringList before = RowsOf(kInterface, "PEDIDOS");
    RestoreOrder(*dm_, *dm2_);
    EXPECT_EQ(prompts_.texts(), QStringList{GetParam().message});
    EXPECT_EQ(RowsOf(kInterface, "PEDIDOS"), before);
    EXPECT_FALSE(dm_->PEDIDOS.Active());
}

INSTANTIATE_TEST_SUITE_P(
    OwnOrOther, RestoreRefusalTest,
    ::testing::Values(RestoreCase{"Maria", "O pedido 01.7 já está aberto na sua área de trabalho"},
                      RestoreCase{"JOAO",
                                  "O pedido 01.7 não pode ser aberto aqui neste momento porque ele "
                                  "já está aberto na área de trabalho de JOAO"}),
    [](const auto& info) { return std::string(info.param.seller); });

// Every refusal shows its own message and leaves both databases as they were: the order open
// in the work area, without the closed flag, and nothing written centrally.
struct RefusalCase;

class RefusalTest : public CloseTest, public ::testing::WithParamInterface<int> {
  public:
    using CloseTest::dm2_;
    using CloseTest::dm_;
    using CloseTest::Execute;
    using CloseTest::prompts_;
};

struct RefusalCase {
    const char* name;
    std::vector<std::pair<const char*, QVariant>> order;
    QString message;
    std::function<void(RefusalTest&)> arrange;
};

const std::vector<RefusalCase>& RefusalCases() {
    static const std::vector<RefusalCase> cases = {
        {"formulas",
         {{"SITENTREGA", "MA"}},
         "Este é um pedido de fórmulas manipuladas e não pode ser fechado aqui no módulos de "
         "venda de produtos prontos.",
         {}},
        {"pre-sale",
         {},
         "Favor Emitir a PREVENDA antes de fechar o pedido.",
         [](RefusalTest&) {
             ChangeSettings([](SiteSettings& s) {
                 s.FiscalPrinterChoice = "Utiliza ECF ATS";
                 s.DavEcfActive = YesNo::Sim;
             });
         }},
        {"recent patient",
         {},
         "COMPARE OS DADOS DESTE PEDIDO COM OS DADOS \rDO PEDIDO 02.3 DO DIA 31/05/26\rANTES DE "
         "TENTAR FECHÁ-LO NOVAMENTE.",
         [](RefusalTest& t) {
             t.Execute(kCentral,
                       "insert into PEDIDOS (ESTACAO, NPEDIDO, PACIENTE, DATAPEDIDO, TIPOPEDIDO) "
                       "values ('02', 3, 'JOSE DA SILVA', '2026-05-31', 'Pedido')");
             t.prompts_.answer(mrNo,
                               "ATENÇÃO: Já existe um pedido recente para um paciente chamado "
                               "\"JOSE DA SILVA\".\rData do último pedido: 31/05/26.\rPedido: "
                               "02.3\rDeseja FECHAR/SALVAR este pedido assim mesmo?");
         }},
        // A quote is not checked against the batches: the look-up of its central copy is the
        // first to need the central database.
        {"database unreachable",
         {{"TIPOPEDIDO", "Orçam"}},
         "Não foi possível acessar o Banco de Dados\r\"127.0.0.1/1:ausente\" "
         "neste momento.\rTente fechar este pedido novamente mais tarde.",
         [](RefusalTest& t) {
             t.dm_->SQLConnection1.Close();
             t.dm_->SQLConnection1.SetParamValue("Database",
                                                 "127.0.0.1/1:C:\\velkoran\\ausente\\velkoran.bd");
         }},
        // The batch check of a "Pedido" is the first step to need the central database.
        {"database unreachable at the batch check",
         {},
         "Não foi possível acessar o Banco de Dados\r\"127.0.0.1/1:ausente\" "
         "neste momento.\rTente fechar este pedido novamente mais tarde.",
         [](RefusalTest& t) {
             t.dm_->SQLConnection1.Close();
             t.dm_->SQLConnection1.SetParamValue("Database",
                                                 "127.0.0.1/1:C:\\velkoran\\ausente\\velkoran.bd");
         }},
    };
    return cases;
}

TEST_P(RefusalTest, LeavesTheOrderOpen) {
    const RefusalCase& c = RefusalCases()[GetParam()];
    SCOPED_TRACE(c.name);
    CreateModules(OrderWithItems(c.order));
    const QString central = OrderRows(kCentral);
    if (c.arrange)
        c.arrange(*this);
    const QStringList order = RowsOf(kInterface, "PEDIDOS");
    EXPECT_FALSE(Close());
    ASSERT_FALSE(prompts_.texts().isEmpty());
    EXPECT_EQ(prompts_.texts().last(), c.message);
    EXPECT_EQ(prompts_.pendingAnswers(), 0u);
    EXPECT_EQ(RowsOf(kInterface, "PEDIDOS"), order);
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
    EXPECT_EQ(OrderRows(kCentral), central);
    EXPECT_EQ(Movements(), 0);
}

INSTANTIATE_TEST_SUITE_P(EachCheck, RefusalTest,
                         ::testing::Range(0, static_cast<int>(RefusalCases().size())));

// An order refused as unprinted stays open in the work area but keeps the closed flag the
// close posts before that check, so that leaving it or starting another order does not warn
// of an order never closed; nothing is written centrally.
TEST_F(CloseTest, AnUnprintedOrderIsRefusedWithItsClosedFlagPosted) {
    CreateModules(OrderWithItems({{"VETF", "100000000"}}));
    ChangeSettings([](SiteSettings& s) { s.MandatoryRequisitionPrint = true; });
    const QString central = OrderRows(kCentral);

    EXPECT_FALSE(Close());

    // Opening the unprinted order in the work area warns first, under the same setting.
    EXPECT_EQ(prompts_.texts().join('|').toStdString(),
              "ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (3).|"
              "ATENÇÃO: O pedido 01.7 NÃO FOI IMPRESSO AINDA (6).");
    EXPECT_EQ(Rows(kInterface, "select VETF from PEDIDOS where NPEDIDO = 7"),
              QStringList{"110000000"});
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
    EXPECT_EQ(OrderRows(kCentral), central);
    EXPECT_EQ(Movements(), 0);
}

TEST_F(CloseTest, NoOrderAndShortBatchesStopTheClose) {
    CreateModules(OrderWithItems());
    dm2_->SQLDS_Pedidos.SetCommandText("select " + DesignedColumns("TDM2", dm2_->SQLDS_Pedidos) +
                                       " from PEDIDOS where 1 = 0");
    dm2_->PEDIDOS.Open();
    EXPECT_FALSE(CloseCurrentOrder(*dm_, *dm2_, reported_.Events()));
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Primeiro crie um novo pedido, depois volte aqui e tente novamente."});
    dm2_->PEDIDOS.Close();

    // No batch of the product is left in the central stock.
    Execute(kCentral, "delete from ESTLOTE");
    EXPECT_FALSE(Close());
    ASSERT_EQ(reported_.shortItems.size(), 3 + kItems);
    EXPECT_EQ(reported_.shortItems[1], " PRODUTO" + QString(67, ' ') + "LOJA");
    EXPECT_EQ(reported_.shortItems[2], QString(79, '-') + "    " + QString(38, '-'));
    EXPECT_EQ(reported_.shortItems[3], " DESCRICAO" + QString(60, ' ') + "   Almoxarifado");
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
    EXPECT_EQ(OrderRows(kCentral), "PEDIDOS=0 ITENS=0 ENTREGAR=1");
}

// Declining to replace the central copy changes neither copy.
TEST_F(CloseTest, DecliningTheReplacementChangesNothing) {
    std::vector<SeedRow> rows = OrderWithItems();
    rows.push_back({"PEDIDOS", kCentral, {{"ESTACAO", "01"}, {"NPEDIDO", 7}, {"NOME", "ANTIGO"}}});
    CreateModules(rows);
    const QStringList central = RowsOf(kCentral, "PEDIDOS");
    const QStringList order = RowsOf(kInterface, "PEDIDOS");
    prompts_.answer(mrNo,
                    "ATENÇÃO: Já existe o pedido 01.7 no banco de dados. Deseja "
                    "substituí-lo?");
    EXPECT_FALSE(Close());
    EXPECT_EQ(RowsOf(kCentral, "PEDIDOS"), central);
    EXPECT_EQ(RowsOf(kInterface, "PEDIDOS"), order);
    EXPECT_EQ(OrderRows(kInterface), "PEDIDOS=1 ITENS=3 ENTREGAR=1");
    EXPECT_EQ(Movements(), 0);
}
