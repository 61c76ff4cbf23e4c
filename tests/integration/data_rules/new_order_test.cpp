/*
 * Integration tests of starting a work-area order with AppendNewOrder: which number it takes and
 * how that number is recorded as taken, which defaults fill the new row, when the open-order limit
 * read from qdemaxped.txt refuses it, and how PedidoAnt.txt carries fields from the last posted
 * order into the next. Each test seeds rows with CreateModules, usually writes the limit file so
 * the limit stays out of the way, and opens the work-area orders before appending. Loops reset the
 * tables with Reseed, and reset the prompts and the files they touch, before each pass, so no case
 * sees what an earlier one left.
 */
#include "data/rules/new_order.h"
#include "data/rules/work_area_state.h"
#include "data/session/login_values.h"
#include "platform/text_file.h"
#include "tests/integration/data_rules/rules_fixture.h"

#include <QFile>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

// Builds a PEDIDOS row for station 01 with the given number and puts the extra columns after those
// two; Order(kInterface, 3, {{"VETF", "010000000"}}) gives ESTACAO 01, NPEDIDO 3 and that VETF.
SeedRow Order(Database database, int number,
              std::vector<std::pair<const char*, QVariant>> more = {}) {
    SeedRow row{"PEDIDOS", database, {{"ESTACAO", "01"}, {"NPEDIDO", number}}};
    row.values.insert(row.values.end(), more.begin(), more.end());
    return row;
}

// Work-area defaults for new orders. The tests expect DATAPEDIDO, DATAENTREGA and ENTREGUEPOR
// carried as they are, HORAENTREGA without its seconds (17:45:12 becomes 17:45), and RECEBIDOPOR
// replaced by the seller found for the login.
const SeedRow kDefaults{"PADRAO",
                        kInterface,
                        {{"RECEBIDOPOR", "JOAO"},
                         {"ENTREGUEPOR", "ANA"},
                         {"DATAPEDIDO", QDate(2026, 6, 10)},
                         {"DATAENTREGA", QDate(2026, 6, 13)},
                         {"HORAENTREGA", QTime(17, 45, 12)},
                         {"TIPOPEDIDO", "Pedido"}}};

// A first line of "qdemaxped.txt" that keeps the limit out of the way.
void NoOrderLimit(const QString& path) {
    // 1000 is well above the few open orders any test seeds; without the file, a third open order
    // is already refused.
    writeLines(path, {"1000"});
}

}  // namespace

// The new number is one above the station's largest number wherever one is kept, so that no
// number comes back: not that of a closed order, nor of items or a delivery left without
// their order, nor of stock movements, nor one handed out before and never saved.
TEST_F(RulesTest, NewOrderNumberIsOneAboveEveryNumberTheStationHolds) {
    // One pass per case: the rows it seeds and the number the new order must get.
    struct Case {
        const char* name;
        std::vector<SeedRow> rows;
        int expected;
    };
    // Central order 12 of station 01, the number most cases must beat to change the result.
    const SeedRow centralOrder = Order(kCentral, 12);
    const Case cases[] = {
        {"central larger", {Order(kInterface, 9), centralOrder}, 13},
        {"work area larger", {Order(kInterface, 15), centralOrder}, 16},
        {"another station's larger number does not count",
         {Order(kInterface, 4), {"PEDIDOS", kCentral, {{"ESTACAO", "02"}, {"NPEDIDO", 40}}}},
         5},
        {"both empty", {}, 1},
        {"items left without their order",
         {centralOrder,
          {"ITENS",
           kInterface,
           {{"ESTACAO", "01"}, {"NPEDIDO", 20}, {"CODPROD", "X"}, {"NUMLOTEMEDICAM", "."}}}},
         21},
        {"a delivery left without its order",
         {centralOrder, {"ENTREGAR", kInterface, {{"ESTACAO", "01"}, {"PEDIDO", 22}}}},
         23},
        {"stock movements of an order no longer kept",
         {centralOrder,
          {"MOVEST", kCentral, {{"CODMOVEST", 1}, {"ESTACAO", "01"}, {"NPEDIDO", 30}}}},
         31},
        {"a number handed out and never saved",
         {centralOrder, {"NUMPEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 25}}}},
         26},
    };
    // Only the defaults are seeded here; each case brings its own rows through Reseed.
    CreateModules({kDefaults});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NUMPEDIDOS is reset too, because each AppendNewOrder records the number it hands out;
        // otherwise the previous case's number would raise the next one, and "both empty" could
        // not get 1.
        Reseed({"PEDIDOS", "ITENS", "ENTREGAR", "MOVEST", "NUMPEDIDOS"}, c.rows);
        OpenWorkAreaOrders();
        AppendNewOrder(dm2_->PEDIDOS);
        EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), c.expected);
        // Cancel drops the unsaved row, but the number stays taken in NUMPEDIDOS until the next
        // Reseed.
        dm2_->PEDIDOS.Cancel();
        dm2_->PEDIDOS.Close();
    }
}

// A number is taken when the order is started: one given up is not handed out again, and a
// work area made before the taken numbers were kept gets their table on its first new order.
TEST_F(RulesTest, ANumberIsTakenOnceEvenWhenItsOrderIsGivenUp) {
    CreateModules({kDefaults, Order(kInterface, 3)});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    // With the table gone the work area is like one made before taken numbers were kept, and the
    // first append must create the table again without telling the user.
    Execute(kInterface, "DROP TABLE NUMPEDIDOS");
    OpenWorkAreaOrders();
    TClientDataSet& orders = dm2_->PEDIDOS;
    // Order 3 is the largest, so this gives 4; after the cancel, 4 is recorded as taken, so the
    // next append gets 5.
    AppendNewOrder(orders);
    EXPECT_EQ(orders.FieldByName("NPEDIDO").AsInteger(), 4);
    orders.Cancel();
    AppendNewOrder(orders);
    EXPECT_EQ(orders.FieldByName("NPEDIDO").AsInteger(), 5);
    orders.Cancel();
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(Rows(kInterface, "select NPEDIDO from NUMPEDIDOS where ESTACAO = '01' order by 1"),
              (QStringList{"4", "5"}));
    // Neither cancelled order was saved, so only the seeded order 3 is in PEDIDOS.
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS"), 1);
}

TEST_F(RulesTest, NewOrderTakesTheDefaultsOfTheWorkArea) {
    // ALMOXARIFADO CENTRAL has 20 characters, and the work area's LABORATORIO keeps the first 10,
    // ALMOXARIFA. TABVEND spells the login's seller Maria, and the order and PADRAO take that over
    // JOAO.
    ChangeSettings([&](SiteSettings& s) { s.DefaultLaboratory = "ALMOXARIFADO CENTRAL"; });
    CreateModules(
        {kDefaults, {"TABVEND", kCentral, {{"CODIGOVENDEDOR", 1}, {"VENDEDOR", "Maria"}}}});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    OpenWorkAreaOrders();
    TClientDataSet& orders = dm2_->PEDIDOS;
    AppendNewOrder(orders);
    // HORAPEDIDO is expected at 09:30 even though PADRAO has no order time, and HORAENTREGA drops
    // the 12 seconds of the default.
    const std::pair<const char*, QVariant> expected[] = {
        {"ESTACAO", "01"},
        {"SITENTREGA", "P0"},
        {"IMPORTADO", "R"},
        {"CODENTREGA", "US"},
        {"LABORATORIO", "ALMOXARIFA"},  // the work area keeps 10 characters
        {"VENDEDOR", "Maria"},
        {"RECEBIDOPOR", "Maria"},  // the seller found for the login, as the table spells it
        {"ENTREGUEPOR", "ANA"},
        {"DATAPEDIDO", QDate(2026, 6, 10)},
        {"HORAPEDIDO", QTime(9, 30)},
        {"DATAENTREGA", QDate(2026, 6, 13)},
        {"HORAENTREGA", QTime(17, 45)},
        {"TIPOPEDIDO", "Pedido"},
    };
    for (const auto& [column, value] : expected)
        EXPECT_EQ(orders.FieldByName(column).Value(), value) << column;
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join("|").toStdString();
    // With nothing else numbered, the posted order is number 1.
    orders.Post();
    EXPECT_EQ(Count(kInterface,
                    "select count(*) from PEDIDOS where NPEDIDO = 1 and "
                    "SITENTREGA = 'P0' and LABORATORIO = 'ALMOXARIFA'"),
              1);
    // The seller found replaces JOAO in PADRAO as well, not only in the new order.
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where RECEBIDOPOR = 'Maria'"), 1);
}

TEST_F(RulesTest, ALoginThatIsNoSellerIsToldOnlyWhenTheLoginNameIsSkipped) {
    CreateModules({kDefaults});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    // The pass without salta.db runs first, because the file written in the second pass is never
    // removed.
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "salta.db present" : "no salta.db");
        // Prompts are renewed each pass, so each pass compares only its own messages.
        prompts_ = ScriptedPrompts();
        // TABVEND is empty, so the login MARIA is never a seller; the message appears only when
        // salta.db is present.
        if (skip)
            writeLines(ProgramPath("salta.db"), {});
        OpenWorkAreaOrders();
        AppendNewOrder(dm2_->PEDIDOS);
        const QStringList expected =
            skip ? QStringList{"O usuário MARIA não consta na tabela de vendedores do VELKORAN. "
                               "Favor fazer a sua inclusão."}
                 : QStringList{};
        EXPECT_EQ(prompts_.texts(), expected);
        dm2_->PEDIDOS.Cancel();
        dm2_->PEDIDOS.Close();
    }
}

// Reusing 0 would hand out a closed order's number again; the order is refused instead.
TEST_F(RulesTest, ANumberThatCannotBeReadRefusesTheNewOrder) {
    CreateModules({kDefaults, Order(kInterface, 3, {{"VETF", "010000000"}})});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    // With the central PEDIDOS gone, the largest number cannot be read. The append shows one
    // message that starts with the refusal text and stays in browse on order 3.
    Execute(kCentral, "DROP TABLE PEDIDOS");
    OpenWorkAreaOrders();
    AppendNewOrder(dm2_->PEDIDOS);
    ASSERT_EQ(prompts_.texts().size(), 1);
    EXPECT_TRUE(prompts_.texts()[0].startsWith("Não foi possível obter o número do novo pedido: "));
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dm2_->PEDIDOS.RecordCount(), 1);
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 3);
}

TEST_F(RulesTest, OpenOrderLimit) {
    const QString refusal =
        "Foi atingida a quantidade máxima permitida de pedidos abertos. Favor fechar um ou mais "
        "pedidos antes de prosseguir.";
    // file is the single line written to qdemaxped.txt, openOrders is how many open orders are
    // seeded, and refused says whether the append is turned down.
    struct Case {
        const char* name;
        std::optional<QString> file;  // nothing: no file
        int openOrders;
        bool refused;
    };
    // Without a file the limit is 3, so 3 open orders are refused and 2 pass; with "2", both 2 and
    // 3 are refused; with "4", 3 pass.
    const Case cases[] = {
        {"no file: 3 for the first insert", std::nullopt, 3, true},
        {"no file: under 3", std::nullopt, 2, false},
        {"at the limit", "2", 2, true},
        {"over the limit", "2", 3, true},
        {"under the limit", "4", 3, false},
    };
    CreateModules({kDefaults});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_ = ScriptedPrompts();
        std::vector<SeedRow> rows;
        for (int i = 1; i <= c.openOrders; ++i)
            rows.push_back(Order(kInterface, i, {{"VETF", "010000000"}}));
        Reseed({"PEDIDOS"}, rows);
        // The file is removed each pass, so a file from an earlier case never applies to a case
        // meant to have none.
        QFile::remove(ProgramPath("qdemaxped.txt"));
        if (c.file)
            writeLines(ProgramPath("qdemaxped.txt"), {*c.file});
        OpenWorkAreaOrders();
        dm2_->PEDIDOS.Last();
        AppendNewOrder(dm2_->PEDIDOS);
        EXPECT_EQ(prompts_.texts(), c.refused ? QStringList{refusal} : QStringList{});
        EXPECT_EQ(dm2_->PEDIDOS.State(),
                  c.refused ? TDataSetState::dsBrowse : TDataSetState::dsInsert);
        // Where no file existed, the append leaves one reading 1000, whether it refused or not; an
        // existing file is left unchanged.
        EXPECT_EQ(readAllLines(ProgramPath("qdemaxped.txt")), QStringList{c.file.value_or("1000")});
        // Cancel also runs after a refusal, in browse; either way only the seeded orders remain.
        dm2_->PEDIDOS.Cancel();
        EXPECT_EQ(dm2_->PEDIDOS.RecordCount(), c.openOrders);
        dm2_->PEDIDOS.Close();
    }
}

// The file created by the first refusal says 1000, so the next attempt goes through.
TEST_F(RulesTest, TheLimitFileCreatedByARefusalLetsTheNextOrderThrough) {
    std::vector<SeedRow> rows{kDefaults};
    for (int i = 1; i <= 3; ++i)
        rows.push_back(Order(kInterface, i, {{"VETF", "010000000"}}));
    CreateModules(rows);
    OpenWorkAreaOrders();
    // Three open orders and no limit file give a refusal at the default of 3. The file that
    // refusal writes with 1000 lets the second append through with number 4 and no second message.
    AppendNewOrder(dm2_->PEDIDOS);
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsBrowse);
    AppendNewOrder(dm2_->PEDIDOS);
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsInsert);
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 4);
    EXPECT_EQ(prompts_.texts().size(), 1);
}

TEST_F(RulesTest, ALimitThatIsNoNumberStartsNoOrder) {
    CreateModules({kDefaults});
    // A limit that is not a number makes the append itself raise EConvertError instead of showing
    // a message, and no insert is left open.
    writeLines(ProgramPath("qdemaxped.txt"), {"muitos"});
    OpenWorkAreaOrders();
    EXPECT_THROW(AppendNewOrder(dm2_->PEDIDOS), EConvertError);
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(dm2_->PEDIDOS.IsEmpty());
}

// The health unit and prescriber of the last order posted start the next one, through the
// station's work folder on the share; the demo's settings name neither server nor share, and
// the folder is the same local one.
TEST_F(RulesTest, PreviousOrderFileCarriesHealthUnitAndPrescriber) {
    CreateModules({kDefaults});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    // One pass names a server and a share and one leaves both empty; WorkFolderPath gives the
    // folder the file is expected in either way.
    const std::pair<const char*, const char*> shares[] = {{"servidor", "velkoran"}, {"", ""}};
    for (const auto& [server, share] : shares) {
        SCOPED_TRACE(server);
        ChangeSettings([&](SiteSettings& s) {
            s.CentralServerAddress = server;
            s.SharedFolderName = share;
        });
        QFile::remove(WorkFolderPath("PedidoAnt.txt"));
        // The tables are reset so each pass numbers its posted order 1 and the next one 2.
        Reseed({"PEDIDOS", "NUMPEDIDOS"}, {});
        OpenWorkAreaOrders();
        TClientDataSet& orders = dm2_->PEDIDOS;
        const std::pair<const char*, const char*> carried[] = {{"NOME", "UBS VILA NOVA"},
                                                               {"CRM", "12345"},
                                                               {"MEDICO", "DRA. HELENA"},
                                                               {"CONSELHOPROFISSIONAL", "CRM"},
                                                               {"UFCONSELHO", "SP"}};
        AppendNewOrder(orders);
        for (const auto& [column, value] : carried)
            orders.FieldByName(column).SetAsString(value);
        orders.Post();
        QFile file(WorkFolderPath("PedidoAnt.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // One value per line with CRLF endings, in the order NOME, CRM, MEDICO,
        // CONSELHOPROFISSIONAL, UFCONSELHO.
        EXPECT_EQ(file.readAll(),
                  QByteArray("UBS VILA NOVA\r\n12345\r\nDRA. HELENA\r\nCRM\r\nSP\r\n"));

        // The next order reads the file back into the same five fields.
        AppendNewOrder(orders);
        EXPECT_EQ(orders.FieldByName("NPEDIDO").AsInteger(), 2);
        for (const auto& [column, value] : carried)
            EXPECT_EQ(orders.FieldByName(column).AsString(), value) << column;
        EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join("|").toStdString();
        orders.Cancel();
        orders.Close();
    }
}

TEST_F(RulesTest, AShortPreviousOrderFileFillsWhatItHasAndAnUnwritableOneIsReported) {
    CreateModules({kDefaults});
    NoOrderLimit(ProgramPath("qdemaxped.txt"));
    // The file has only two lines, so NOME and CRM are filled from them and MEDICO stays null.
    writeLines(WorkFolderPath("PedidoAnt.txt"), {"UBS SUL", "999"});
    OpenWorkAreaOrders();
    TClientDataSet& orders = dm2_->PEDIDOS;
    AppendNewOrder(orders);
    EXPECT_EQ(orders.FieldByName("NOME").AsString(), "UBS SUL");
    EXPECT_EQ(orders.FieldByName("CRM").AsString(), "999");
    EXPECT_TRUE(orders.FieldByName("MEDICO").IsNull());

    CurrentStation = "07";  // a file stands where the station's work folder belongs
    writeLines(ProgramPath("Interfac07"), {"not a folder"});
    // The post stores the order even though the file cannot be written, and the failure comes as a
    // single message.
    orders.Post();
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Não foi possível salvar a Unidade de Saúde e o Profissional de Saúde "
                          "para o próximo pedido."});
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS"), 1);
}
