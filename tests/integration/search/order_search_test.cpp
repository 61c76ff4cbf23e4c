/*
 * Tests the order search logic without widgets. A recording view logs the panel and focus calls,
 * and six central orders are seeded with various ages, stations and names. Each case closes the
 * orders result, sets the days text, calls one search, and reads back the station and number of
 * each order found. The prompts collected across all cases are compared at the end.
 */
#include "ui/search/order_search.h"
#include "data/schema/column_lists.h"
#include "tests/integration/data_rules/rules_fixture.h"

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;

namespace {

class RecordingSearchView : public OrderSearchView {
  public:
    void ShowSearchPanel() override { calls << "ShowSearchPanel"; }
    // The edit is logged by the word the search uses for it, for example NUMEROPEDIDO.
    void FocusEdit(SearchEdit edit) override { calls << "FocusEdit " + LastSearchWord(edit); }
    void FocusResultGrid(bool patients) override {
        calls << QStringLiteral("FocusResultGrid %1").arg(patients);
    }
    QStringList calls;
};

// As long as the name columns hold.
constexpr const char* kFullWidthName = "Hospital Regional D'Avila São José Pinhe";

SeedRow CentralOrder(const char* station, int number, const char* client, const QDate& date,
                     const char* patient = "") {
    return {"PEDIDOS",
            kCentral,
            {{"ESTACAO", station},
             {"NPEDIDO", number},
             {"NOME", client},
             {"PACIENTE", patient},
             {"FONE", "5555"},
             {"DATAPEDIDO", date},
             {"IMPORTADO", "R"}}};
}

class OrderSearchTest : public RulesTest {
  protected:
    void SetUp() override {
        const QDate today = clock_.now().date();
        CreateModules({CentralOrder("AB", 12, "Clinica Sul", today.addDays(-800)),
                       CentralOrder("AB", 13, "Clinica Sul", today.addDays(-700), "Ana Souza"),
                       CentralOrder("AB", 14, "Clinica Norte", today.addDays(-10)),
                       CentralOrder("CD", 15, "Clinica Sul", today.addDays(-5), "Ana Lima"),
                       CentralOrder("EF", 16, kFullWidthName, today.addDays(-3), kFullWidthName),
                       CentralOrder("GH", 17, "UBS CENTRO", today.addDays(-2), "MARIA DA SILVA")});
        SetColumnLists();
        search_ = std::make_unique<OrderSearch>(*dm_, *dm2_, view_);
        search_->Columns = CamposPedidos;
        // The identity formatter passes names through unchanged.
        search_->FormatPersonName = [](const QString& name) { return name; };
    }

    // Returns an empty list when the search left the result closed.
    QStringList Found() {
        QStringList found;
        TClientDataSet& orders = dm_->PEDIDOS;
        if (!orders.Active())
            return found;
        for (orders.First(); !orders.Eof(); orders.Next())
            found << orders.FieldByName("ESTACAO").AsString() + "." +
                         orders.FieldByName("NPEDIDO").AsString();
        return found;
    }

    RecordingSearchView view_;
    std::unique_ptr<OrderSearch> search_;
};

const QString kNumberForm = QStringLiteral(
    "Digite a estação com 2 caracteres seguida do número do pedido: 019 para o pedido 01.9.");

TEST_F(OrderSearchTest, DayWindowAndTheStationAndNumberForms) {
    struct Case {
        const char* days;
        void (OrderSearch::*search)(const QString&);
        const char* text;
        QStringList found;
        const char* focus;
    };
    // A days text that is not a number still limits the window: it drops AB.12, 800 days back, but
    // keeps AB.13. "30" keeps only CD.15, and results come newest first. A station alone, "ab",
    // finds the recent AB.14. A full station and number, AB12, is found despite its age. An empty
    // name prompts nothing and only moves the focus to the patient edit.
    const Case cases[] = {
        {"abc",
         &OrderSearch::SearchClientName,
         "Clinica S",
         {"CD.15", "AB.13"},
         "FocusResultGrid 0"},
        {"30", &OrderSearch::SearchClientName, "Clinica S", {"CD.15"}, "FocusResultGrid 0"},
        {"abc", &OrderSearch::SearchPatient, "Ana", {"CD.15", "AB.13"}, "FocusResultGrid 1"},
        {"30", &OrderSearch::SearchOrderNumber, "ab", {"AB.14"}, "FocusResultGrid 0"},
        {"30", &OrderSearch::SearchOrderNumber, "AB12", {"AB.12"}, "FocusResultGrid 0"},
        // The number alone, without its station, is no order's: the clerk is told the form.
        {"30", &OrderSearch::SearchOrderNumber, "9", {}, "FocusEdit NUMEROPEDIDO"},
        // The clerk's wildcard is a character of the name.
        {"abc", &OrderSearch::SearchClientName, "Clinica%", {}, "FocusEdit NOMECLIENTE"},
        {"abc", &OrderSearch::SearchClientName, "", {}, "FocusEdit NOMEPACIENTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.days) + " " + c.text);
        dm_->PEDIDOS.Close();
        view_.calls.clear();
        search_->DaysText = c.days;
        (search_.get()->*c.search)(c.text);
        EXPECT_EQ(Found(), c.found);
        ASSERT_FALSE(view_.calls.isEmpty());
        EXPECT_EQ(view_.calls.last(), c.focus);
    }
    // Only the bare number and the literal percent case prompted. The empty name added no message.
    EXPECT_EQ(prompts_.texts(), QStringList({kNumberForm, "Pedido não encontrado"}));
}

// Names stored in capitals are found whatever the case of what is typed (the patient search
// rewrites it as "Maria da Silva"), and mixed-case names by a text in capitals.
TEST_F(OrderSearchTest, NamesAreFoundWhateverTheirCase) {
    struct Case {
        void (OrderSearch::*search)(const QString&);
        const char* text;
        QStringList found;
    };
    // The patient search finds MARIA DA SILVA from "maria", and Ana Lima from "ANA L" but not Ana
    // Souza.
    const Case cases[] = {
        {&OrderSearch::SearchPatient, "Maria da Silva", {"GH.17"}},
        {&OrderSearch::SearchPatient, "maria", {"GH.17"}},
        {&OrderSearch::SearchPatient, "ANA L", {"CD.15"}},
        {&OrderSearch::SearchClientName, "ubs cen", {"GH.17"}},
        {&OrderSearch::SearchClientName, "CLINICA NORTE", {"AB.14"}},
    };
    search_->DaysText = "30";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dm_->PEDIDOS.Close();
        (search_.get()->*c.search)(c.text);
        EXPECT_EQ(Found(), c.found);
    }
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
}

TEST_F(OrderSearchTest, NamesAsLongAsTheColumnOrLongerAreSearchedLikeAnyOther) {
    // Guards the seed: the name fills the 40-character column exactly.
    ASSERT_EQ(QString(kFullWidthName).size(), 40);
    struct Case {
        void (OrderSearch::*search)(const QString&);
        QString text;
        QStringList found;
    };
    // One character past the column's length finds nothing, and neither do 300 underscores, which
    // are not taken as wildcards.
    const Case cases[] = {
        {&OrderSearch::SearchClientName, kFullWidthName, {"EF.16"}},
        {&OrderSearch::SearchPatient, kFullWidthName, {"EF.16"}},
        {&OrderSearch::SearchClientName, QString(kFullWidthName) + "x", {}},
        {&OrderSearch::SearchPatient, QString(300, QChar(u'_')), {}},
    };
    search_->DaysText = "30";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dm_->PEDIDOS.Close();
        (search_.get()->*c.search)(c.text);
        EXPECT_EQ(Found(), c.found);
    }
    // Each of the two failing cases prompts once.
    EXPECT_EQ(prompts_.texts(), QStringList({"Pedido não encontrado", "Pedido não encontrado"}));
}

TEST_F(OrderSearchTest, AnUnreachableDatabaseKeepsTheSearchClosed) {
    // An invalid column list makes the first probe query fail, the same way an unreachable
    // database would.
    search_->Columns = "NO_SUCH_COLUMN";
    EXPECT_FALSE(search_->BitBtn7Click());
    const QString path = CentralDatabasePath(*dm_);
    // The message names the database file the program really uses, not the designed path.
    EXPECT_TRUE(path.endsWith("/dados.fdb")) << path.toStdString();
    EXPECT_EQ(prompts_.texts(),
              QStringList({"ERRO. Não consegui abrir o Banco de Dados: select FIRST 1 "
                           "NO_SUCH_COLUMN from PEDIDOS",
                           "O Banco de Dados \"" + path +
                               "\"\rnão está acessível no monento. Configure o VELKORAN para "
                               "\racessar outro servidor ou a base de dados local em\r"
                               "Configurações / Configurações Iniciais / Servidores"}));
    // The panel is not shown when the probe fails.
    EXPECT_TRUE(view_.calls.isEmpty());

    search_->Columns = CamposPedidos;
    EXPECT_TRUE(search_->BitBtn7Click());
    EXPECT_EQ(view_.calls, QStringList({"ShowSearchPanel"}));
    // Opening the panel does not open the orders result itself.
    EXPECT_FALSE(dm_->PEDIDOS.Active());
}

TEST_F(OrderSearchTest, ClosingWithoutAnOrderSaysWhy) {
    // Closing before any search, and again after a search that found nothing, each give their own
    // message.
    search_->BotSairPesqPedido3Click();
    search_->DaysText = "30";
    search_->SearchOrderNumber("ZZ");
    search_->BotSairPesqPedido3Click();
    EXPECT_EQ(prompts_.texts(), QStringList({"Nenhum pedido pesquisado", "Pedido não encontrado",
                                             "Nenhum pedido selecionado"}));
}

}  // namespace
