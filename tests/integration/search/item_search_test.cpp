/*
 * Exercises the item search against seeded data modules: description searches of the stock, lookup
 * of a product by DCB, confirming a listed batch into the order's items, and the keys of the
 * options grid. A recording view stands in for the screen and logs each call the search makes, so
 * the tests can assert the sequence of screen steps. The fixture seeds products and batches, wires
 * an ItemSearch to the modules and the view, and opens the work-area orders before each test.
 */
#include "ui/search/item_search.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/column_lists.h"
#include "tests/integration/data_rules/rules_fixture.h"
#include "tests/support/widget_application.h"
#include "ui/search/component_options_panel.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::RulesTest;
using velkoran::testing::WidgetApplication;

namespace {

// Records every screen call by name. The two options-panel calls also forward to a real panel when
// one is attached, so the widget test can see it shown and hidden.
class RecordingItemView : public ItemSearchView {
  public:
    void EnableOrderButtons() override { calls << "EnableOrderButtons"; }
    void DisableOrderButtons() override { calls << "DisableOrderButtons"; }
    void EnableOrderFields() override { calls << "EnableOrderFields"; }
    void HideProductEntry() override { calls << "HideProductEntry"; }
    void ReturnToProductEntry() override { calls << "ReturnToProductEntry"; }
    void FocusItemsGrid() override { calls << "FocusItemsGrid"; }
    void ShowComponentOptionsPanel() override {
        calls << "ShowOptions";
        if (panel != nullptr)
            panel->ShowOptions();
    }
    void HideComponentOptionsPanel() override {
        calls << "HideOptions";
        if (panel != nullptr)
            panel->HideOptions();
    }
    QStringList calls;
    // Stays null unless a test attaches a panel; the logic-only tests run without one.
    ComponentOptionsPanel* panel = nullptr;
};

// Builds a COMPONEN row in the central database, always with unit CP and price 3.5; the percentage
// argument goes into DENSIDADE. Discount, cost and divisor feed the item rules that the code
// lookup copies. For example, cost 10 with divisor 4 gives a unit cost of 2.5.
SeedRow Product(const char* code, const char* name, const char* group, double discount,
                double percentage, double cost, double divisor, const char* dcb = "") {
    return {"COMPONEN",
            kCentral,
            {{"CODIGO", code},
             {"COMPONENTE", name},
             {"GRUPO", group},
             {"UNID", "CP"},
             {"UNID_VENDA", ""},
             {"DESCONTO", discount},
             {"DENSIDADE", percentage},
             {"CUSTOUNITR", cost},
             {"DIVISORUNID", divisor},
             {"PRECOR", 3.5},
             {"CONTROLADA", "Nao"},
             {"DCB", dcb}}};
}

// Builds an ESTLOTE batch whose current and forecast balances are equal. The place is stored in
// LABORATORIO; a batch elsewhere, such as L5 at Loja, is not listed by the searches below.
SeedRow Batch(const char* code, const char* description, const char* batch, const QDate& validity,
              double balance, const char* place = "Almoxarifado") {
    return {"ESTLOTE",
            kCentral,
            {{"CODIGO", code},
             {"DESCRICAO", description},
             {"LOTE", batch},
             {"FORNECEDOR", "FORN"},
             {"LABORATORIO", place},
             {"VALIDADE", validity},
             {"SALDOCORRENTE", balance},
             {"SALDOPREVISTO", balance},
             {"SITUACAO", "Estoque"}}};
}

class ItemSearchTest : public RulesTest {
  protected:
    void SetUp() override {
        WidgetApplication();
        const QDate today = clock_.now().date();
        // The seed covers the cases the searches sort out. L3 expires today, L4 has no balance, L5
        // lies outside the main stock and P3 is in group MAT, so none of these is ever listed. L6
        // shares product P2 with L2, for the duplicate case. Order 1 in the interface database is
        // the one that items join.
        CreateModules({
            Product("P1", "Dipirona 500mg", "REV", 10, 5, 10, 4, "7891"),
            Product("P2", "Dipirona gotas", "REV", 0, 0, 8, 0),
            Product("P3", "Dipirona granel", "MAT", 0, 0, 1, 0),
            Batch("P1", "DIPIRONA 500MG", "L1", today.addDays(200), 10),
            Batch("P1", "DIPIRONA 500MG", "L0", today.addDays(80), 5),
            Batch("P2", "DIPIRONA GOTAS", "L2", today.addDays(100), 3),
            Batch("P2", "DIPIRONA 1% GOTAS", "L6", today.addDays(100), 3),
            Batch("P1", "DIPIRONA 500MG", "L3", today, 10),  // not valid after today
            Batch("P1", "DIPIRONA 500MG", "L4", today.addDays(90), 0),
            Batch("P1", "DIPIRONA 500MG", "L5", today.addDays(90), 10, "Loja"),
            Batch("P3", "DIPIRONA GRANEL", "L7", today.addDays(90), 10),
            {"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 1}, {"TIPOPEDIDO", "Pedido"}}},
        });
        // The column lists are filled before they are handed to the search two lines below.
        SetColumnLists();
        search_ = std::make_unique<ItemSearch>(*dm_, *dm2_, view_);
        search_->Columns = {CamposComponen, CamposEstoq};
        OpenWorkAreaOrders();
    }

    // Walks the open stock result from first to last, which leaves the cursor at the end. The list
    // keeps the order the query returned.
    QStringList ListedBatches() {
        QStringList listed;
        TClientDataSet& stock = dm_->Estoq;
        for (stock.First(); !stock.Eof(); stock.Next())
            listed << stock.FieldByName("DESCRICAO").AsString() + "/" +
                          stock.FieldByName("LOTE").AsString();
        return listed;
    }

    // Chooses the listed option of this batch and confirms it.
    void Confirm(const QString& batch) {
        // Locate makes this batch the current row, and the confirm click acts on whichever row is
        // current.
        ASSERT_TRUE(dm_->Estoq.Locate("LOTE", {batch}));
        search_->BotEnterOpCompClick();
    }

    // Counts the stored rows of order 1 in the interface database, so only posted items count, not
    // the rows held in the ITENS dataset.
    int Items() { return Count(kInterface, "select count(*) from ITENS where NPEDIDO = 1"); }

    RecordingItemView view_;
    std::unique_ptr<ItemSearch> search_;
};

// Typed by the clerk; the search lists valid batches of the REV products in the main stock.
TEST_F(ItemSearchTest, DescriptionSearchListsValidBatchesWithBalanceInOrder) {
    // Character 13 is Enter. The lower-case text matches the upper-case descriptions, and the
    // result is sorted by description and then batch, so the 1% row comes before 500MG.
    ASSERT_TRUE(search_->EditCodProdKeyPress(QChar(13), "dipirona"));
    EXPECT_EQ(ListedBatches(), QStringList({"DIPIRONA 1% GOTAS/L6", "DIPIRONA 500MG/L0",
                                            "DIPIRONA 500MG/L1", "DIPIRONA GOTAS/L2"}));
    // The entry is hidden and the order buttons disabled before the options panel is shown.
    EXPECT_EQ(view_.calls, QStringList({"HideProductEntry", "DisableOrderButtons", "ShowOptions"}));
    EXPECT_EQ(dm_->Estoq.FieldByName("UNID").AsString(), "CP");

    // A second search replaces the listing with its own result.
    EXPECT_TRUE(search_->SearchStockByDescription("1%"));
    EXPECT_EQ(ListedBatches(), QStringList({"DIPIRONA 1% GOTAS/L6"}));
}

// Nothing found leaves the clerk at the entry, which can be typed in again.
TEST_F(ItemSearchTest, NothingFoundReturnsToTheEntry) {
    struct Case {
        const char* text;
        const char* message;
    };
    // An underscore finds nothing, so it is not taken as a one-character wildcard. "granel"
    // matches only P3, whose group is filtered out. The all-digit "999" is treated as a product
    // code and fails with the code message instead.
    const Case cases[] = {
        {"_",
         "Não foi encontrado no estoque nenhum produto com a descrição semelhante à "
         "solicitada."},
        {"granel",
         "Não foi encontrado no estoque nenhum produto com a descrição semelhante à "
         "solicitada."},
        {"999", "Código 999 não encontrado no Cad. de Produtos."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        view_.calls.clear();
        // Taking the prompt count before each case lets the case check for exactly one new
        // message.
        const int shown = static_cast<int>(prompts_.records().size());
        EXPECT_TRUE(search_->EditCodProdKeyPress(QChar(13), c.text));
        ASSERT_EQ(static_cast<int>(prompts_.records().size()), shown + 1);
        EXPECT_EQ(prompts_.records().back().text, QString::fromUtf8(c.message));
        EXPECT_EQ(view_.calls, QStringList({"HideProductEntry", "ReturnToProductEntry"}));
        // The stock result is left closed after every failed search.
        EXPECT_FALSE(dm_->Estoq.Active());
    }
}

// A stock search the database refuses is reported with the statement as it ran, the clerk's
// text and the date in it, never a placeholder.
TEST_F(ItemSearchTest, AFailedSearchShowsTheStatementWithWhatWasTyped) {
    // An unknown column makes the database refuse the query, so the error path runs on a real
    // statement.
    search_->Columns.Estoq = "A.DESCRICAO, A.COLUNA_QUE_NAO_EXISTE";
    EXPECT_FALSE(search_->SearchStockByDescription("d'avila"));
    ASSERT_EQ(prompts_.texts().size(), 1);
    const QString message = prompts_.texts()[0];
    EXPECT_TRUE(message.startsWith("Erro tentando executar: Select A.DESCRICAO, "))
        << message.toStdString();
    // The typed apostrophe is doubled and the text upper-cased inside the LIKE pattern.
    EXPECT_TRUE(message.contains("LIKE '%D''AVILA%' ESCAPE")) << message.toStdString();
    EXPECT_TRUE(message.contains("(A.VALIDADE > '06/10/26')")) << message.toStdString();
    // The message must show the values bound in place of the named parameters.
    EXPECT_FALSE(message.contains(":DESCRICAO") || message.contains(":HOJE"))
        << message.toStdString();
    // Only the return is called here, since this search was not started from the key press that
    // hides the entry.
    EXPECT_EQ(view_.calls, QStringList({"ReturnToProductEntry"}));
}

// The code lookup copies the product with its item rules into the empty item row.
TEST_F(ItemSearchTest, CodeLookupCopiesTheProductWithItsRules) {
    TClientDataSet& items = dm2_->ITENS;
    items.Append();
    // 7891 is P1's DCB, so the lookup finds P1 by that column and not by its code.
    ASSERT_TRUE(search_->LookupComponentByDCB("7891"));
    EXPECT_EQ(items.FieldByName("CODPROD").AsString(), "P1");
    EXPECT_EQ(items.FieldByName("DESCRICAO").AsString(), "Dipirona 500mg");
    EXPECT_DOUBLE_EQ(items.FieldByName("CUSTOUNITR").AsFloat(), 2.5);  // 10 / 4
    EXPECT_DOUBLE_EQ(items.FieldByName("DESCMAX").AsFloat(), 10);
    // DESCPRO is X because P1 has a non-zero percentage; the confirm test below shows it empty for
    // P2, which has none.
    EXPECT_EQ(items.FieldByName("DESCPRO").AsString(), "X");
    EXPECT_DOUBLE_EQ(items.FieldByName("DESCPERC").AsFloat(), 5);
    EXPECT_EQ(items.FieldByName("UNIDADE").AsString(), "CP");
    EXPECT_DOUBLE_EQ(items.FieldByName("VALUNIT").AsFloat(), 3.5);
    EXPECT_FALSE(dm_->COMPONEN.Active());
}

// A covered option is added with its validity; an uncovered one undated, with the option's own
// description and batch; a product already on the order adds nothing.
TEST_F(ItemSearchTest, ConfirmingAnOptionAddsOnePostedItem) {
    TClientDataSet& items = dm2_->ITENS;
    items.Append();  // the fresh row the product entry starts with
    ASSERT_TRUE(search_->SearchStockByDescription("gotas"));
    Confirm("L2");
    // The confirmed item is posted, leaving the items dataset in browse state.
    EXPECT_EQ(items.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(items.FieldByName("DESCRICAO").AsString(), "DIPIRONA GOTAS");
    // This option counts as covered, so the batch validity, 100 days ahead, is copied. L1 below,
    // with 50 units wanted, gets no date.
    EXPECT_EQ(items.FieldByName("DATAPROXPED").AsDateTime().date(),
              clock_.now().date().addDays(100));
    EXPECT_EQ(items.FieldByName("NUMLOTEMEDICAM").AsString(), "L2");
    EXPECT_EQ(items.FieldByName("FABRICANTE").AsString(), "FORN");
    EXPECT_DOUBLE_EQ(items.FieldByName("CUSTOUNITR").AsFloat(), 8);  // no divisor
    EXPECT_TRUE(items.FieldByName("DESCPRO").AsString().isEmpty());  // no percentage
    EXPECT_FALSE(dm_->Estoq.Active());
    // Only the last five calls are checked, because the search made earlier ones of its own.
    EXPECT_EQ(view_.calls.mid(view_.calls.size() - 5),
              QStringList({"HideProductEntry", "HideOptions", "EnableOrderButtons",
                           "EnableOrderFields", "FocusItemsGrid"}));

    const int before = Items();
    ASSERT_TRUE(search_->SearchStockByDescription("gotas"));
    // L6 is another batch of P2, which is already on the order, so no item is added.
    Confirm("L6");  // the same product P2
    EXPECT_EQ(Items(), before);

    items.Last();
    items.Edit();
    // P1's listed batches hold 10 and 5, so the option confirmed next is uncovered.
    items.FieldByName("QDE").SetAsFloat(50);  // more than any batch of P1 holds
    items.Post();
    ASSERT_TRUE(search_->SearchStockByDescription("500"));
    Confirm("L1");
    EXPECT_EQ(Items(), before + 1);
    EXPECT_EQ(items.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(items.FieldByName("CODPROD").AsString(), "P1");
    // The item keeps the option's own description in capitals, not the product name that the code
    // lookup copies.
    EXPECT_EQ(items.FieldByName("DESCRICAO").AsString(), "DIPIRONA 500MG");
    EXPECT_TRUE(items.FieldByName("DATAPROXPED").IsNull());
    EXPECT_EQ(items.FieldByName("NUMLOTEMEDICAM").AsString(), "L1");
}

// Enter in the options grid confirms; a letter cancels as Esc does.
TEST_F(ItemSearchTest, ALetterInTheOptionsGridCancels) {
    QWidget window;
    ComponentOptionsPanel panel(&window, dm_->DS_Estoq, *search_);
    view_.panel = &panel;
    window.show();
    ASSERT_TRUE(search_->SearchStockByDescription("dipirona"));
    EXPECT_TRUE(panel.isVisible());
    // The panel opens at a fixed geometry. The cancel below moves it to x 750 as it hides.
    EXPECT_EQ(panel.geometry(), QRect(8, 33, 799, 500));
    EXPECT_EQ(panel.GradeOpComponentes->model()->rowCount(), 4);
    EXPECT_EQ(panel.GradeOpComponentes->model()->headerData(2, Qt::Horizontal), "Unid");
    const int before = Items();
    view_.calls.clear();
    // Down only moves to the second option, record 2, and does not confirm it.
    QTest::keyClick(panel.GradeOpComponentes, Qt::Key_Down);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(dm_->Estoq.RecNo(), 2);
    // A letter hides the panel, closes the stock result and adds nothing, the same as Esc.
    QTest::keyClick(panel.GradeOpComponentes, Qt::Key_A);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.x(), 750);
    EXPECT_FALSE(dm_->Estoq.Active());
    EXPECT_EQ(Items(), before);
    EXPECT_TRUE(view_.calls.contains("FocusItemsGrid"));

    ASSERT_TRUE(search_->SearchStockByDescription("gotas"));
    // Return confirms the current row, the first listed gotas option, which adds one item.
    QTest::keyClick(panel.GradeOpComponentes, Qt::Key_Return);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(Items(), before + 1);
}

}  // namespace
