#include "ui/form1/search_panels.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "platform/prompts.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"
#include "ui/search/component_options_panel.h"
#include "ui/search/open_orders_panel.h"
#include "ui/search/small_panels.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace velkoran::testing {
namespace {

// The order screen of the program on the demo databases, Maria logged in at station 01.
class SearchPanelsTest : public LoginTest {
  protected:
    void SetUp() override {
        LoginTest::SetUp();
        StartAtLoginPanel();
    }
    void LogIn() {
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << Shown();
    }
    // A new order, with the product entry waiting for the first item.
    void OpenOrder() {
        LogIn();
        Form().buttons.BotAddItem->click();
        QCoreApplication::processEvents();
        ASSERT_TRUE(prompts_.texts().isEmpty()) << Shown();
        ASSERT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
    }
    void TypeEntry(const QString& text) {
        QLineEdit* edit = Form().productEntry.EditCodProd;
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, text);
        PressKey(edit, Qt::Key_Return);
    }
    // The product entry is put away and the order screen can be used again.
    void ExpectBackOnTheItems() {
        EXPECT_FALSE(Form().productEntry.PainelPesqItem->isVisible());
        EXPECT_FALSE(Options().isVisible());
        EXPECT_TRUE(Form().buttons.BotAddItem->isEnabled());
        EXPECT_TRUE(Form().buttons.BitBtn7->isEnabled());
        EXPECT_TRUE(Form().order.DBGridItens->isEnabled());
        EXPECT_TRUE(Form().order.DBComboBox5->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), Form().order.DBGridItens);
    }
    QVariant Item(const char* column, const QString& product) {
        return Interface(QStringLiteral("select %1 from ITENS where ESTACAO = '01' and NPEDIDO = "
                                        "8 and CODPROD = ?")
                             .arg(QLatin1String(column)),
                         {product});
    }
    int Items() {
        return Interface("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 8").toInt();
    }
    std::string Shown() const { return prompts_.texts().join('|').toStdString(); }

    TForm1& Form() { return *program_->form1; }
    SearchPanels& Panels() { return *Form().searchPanels; }
    ComponentOptionsPanel& Options() { return *Panels().PainelOpcoesDeComponentes; }
    OrderSearchPanel3& OrderSearch() { return *Form().search.PainelPesqPedido3(); }
};

const QString kDipirona = QStringLiteral("7891000000011");
const QString kAmoxicilina = QStringLiteral("7891000000028");

// A word lists the stock's options; Enter takes the chosen one as a posted item with its batch.
// A bar code fills the next item at once. Neither opens the product entry again.
TEST_F(SearchPanelsTest, ItemsAreAddedByDescriptionAndByBarCode) {
    OpenOrder();
    TypeEntry("dipirona");

    ASSERT_TRUE(Options().isVisible()) << Shown();
    EXPECT_EQ(Options().GradeOpComponentes->model()->rowCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), Options().GradeOpComponentes);
    EXPECT_FALSE(Form().buttons.BotAddItem->isEnabled());
    EXPECT_TRUE(Panels().Busy());
    PressKey(Options().GradeOpComponentes, Qt::Key_Return);

    EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
    ExpectBackOnTheItems();
    EXPECT_FALSE(Panels().Busy());
    EXPECT_EQ(Item("NUMLOTEMEDICAM", kDipirona).toString(), "DIP2401");
    EXPECT_EQ(Item("DATAPROXPED", kDipirona).toDate(), Friday().date().addDays(300));
    EXPECT_EQ(Item("UNIDADE", kDipirona).toString(), "CX");
    EXPECT_EQ(Items(), 1);

    // The clerk asks for another item.
    DM2->ITENS.Append();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
    TypeEntry(kAmoxicilina);

    EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
    ExpectBackOnTheItems();
    EXPECT_EQ(DM2->ITENS.FieldByName("DESCRICAO").AsString(), "AMOXICILINA 500MG CX 21 CAPS");
    EXPECT_DOUBLE_EQ(DM2->ITENS.FieldByName("VALUNIT").AsFloat(), 18.90);
    DM2->ITENS.Post();
    EXPECT_EQ(Items(), 2);
}

// Told that nothing was found, the clerk types again or leaves with Esc; the screen never stays
// with everything disabled.
TEST_F(SearchPanelsTest, NothingFoundKeepsTheEntryUsable) {
    OpenOrder();
    TypeEntry("xarope");
    EXPECT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
    TypeEntry("999");
    EXPECT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
    EXPECT_EQ(prompts_.texts(),
              (QStringList{"Não foi encontrado no estoque nenhum produto com a descrição "
                           "semelhante à solicitada.",
                           "Código 999 não encontrado no Cad. de Produtos."}));
    EXPECT_TRUE(Form().productEntry.EditCodProd->text().isEmpty());

    PressKey(Form().productEntry.EditCodProd, Qt::Key_Escape);
    ExpectBackOnTheItems();
    EXPECT_EQ(Items(), 0);
}

// A letter in the options closes them as Esc does, and nothing is added.
TEST_F(SearchPanelsTest, ALetterInTheOptionsCancels) {
    OpenOrder();
    TypeEntry("mg");
    ASSERT_TRUE(Options().isVisible()) << Shown();
    EXPECT_EQ(Options().GradeOpComponentes->model()->rowCount(), 5);

    PressKey(Options().GradeOpComponentes, Qt::Key_X);

    ExpectBackOnTheItems();
    EXPECT_FALSE(DM->Estoq.Active());
    EXPECT_EQ(Items(), 0);
}

// The stock panel's batch goes into the item; the panel stays until its own button.
TEST_F(SearchPanelsTest, TheBatchGridCopiesSupplierBatchAndPlace) {
    OpenOrder();
    TypeEntry(kAmoxicilina);
    DM2->ITENS.Post();
    UpdateCentral("update ESTLOTE set LABORATORIO = 'Loja' where LOTE = 'AMX2402'", {});

    Form().buttons.BitBtn2->click();
    StockBatchPanel& panel = *Form().stock.Painel_Estoque;
    ASSERT_TRUE(panel.isVisible()) << Shown();
    EXPECT_EQ(panel.LabelCodigo->text(), kAmoxicilina);
    EXPECT_EQ(panel.DBGrid1->model()->rowCount(), 2);
    QTest::keyClick(panel.DBGrid1, Qt::Key_Down);
    PressKey(panel.DBGrid1, Qt::Key_Return);

    // Back in the items grid, the item with its new batch is posted.
    EXPECT_EQ(Item("NUMLOTEMEDICAM", kAmoxicilina).toString(), "AMX2402");
    EXPECT_EQ(Item("FABRICANTE", kAmoxicilina).toString(), "DISTRIBUIDORA SAUDE LTDA");
    EXPECT_EQ(Item("LABORATORIO", kAmoxicilina).toString(), "Loja");
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Form().order.DBGridItens);

    panel.BitBtn6->click();
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(Form().buttons.BitBtn2->isEnabled());
    EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
}

// "Pes&quisar Pedidos" finds the closed order 01.7 (two days old) within the days asked, and
// Enter on it brings it back to Maria's work area.
TEST_F(SearchPanelsTest, TheOrderSearchFindsAndRestoresAnOrder) {
    LogIn();
    Form().buttons.BitBtn7->click();
    OrderSearchPanel3& search = OrderSearch();
    ASSERT_TRUE(search.isVisible()) << Shown();
    EXPECT_FALSE(Form().buttons.BitBtn7->isEnabled());
    EXPECT_EQ(Form().CancelButton(), search.BitBtn39);
    EXPECT_EQ(QApplication::focusWidget(), search.EditNomePedido3);

    search.Edit7->setText("1");
    QTest::keyClicks(search.EditNomePedido3, "UBS");
    PressKey(search.EditNomePedido3, Qt::Key_Return);
    EXPECT_EQ(prompts_.texts(), QStringList{"Pedido não encontrado"});
    search.Edit7->setText("abc");  // no number: two years
    PressKey(search.EditNomePedido3, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), search.GradePesqPedido3);
    EXPECT_EQ(search.GradePesqPedido3->model()->rowCount(), 1);

    PressKey(search.GradePesqPedido3, Qt::Key_Return);

    EXPECT_EQ(prompts_.texts(), QStringList{"Pedido não encontrado"});
    EXPECT_FALSE(search.isVisible());
    EXPECT_TRUE(Form().buttons.BitBtn7->isEnabled());
    EXPECT_EQ(Form().CancelButton(), nullptr);
    EXPECT_EQ(
        Interface("select VENDEDOR from PEDIDOS where ESTACAO = '01' and NPEDIDO = 7").toString(),
        "MARIA");
    EXPECT_EQ(Form().order.LabelNumPedido->text(), "01.7");
}

// An order number without its station ("7" for order 01.7) is no search of its own: the
// clerk is told what the field takes and stays on it, and the number with its station finds
// the order. Nothing reaches the work area meanwhile.
TEST_F(SearchPanelsTest, AnOrderNumberWithoutItsStationIsExplained) {
    LogIn();
    Form().buttons.BitBtn7->click();
    OrderSearchPanel3& search = OrderSearch();
    QTest::keyClicks(search.EditCodPedido3, "7");
    PressKey(search.EditCodPedido3, Qt::Key_Return);

    EXPECT_EQ(prompts_.texts(),
              QStringList{"Digite a estação (2 dígitos) seguida do número do pedido. Exemplo: "
                          "017 para o pedido 01.7."});
    EXPECT_EQ(QApplication::focusWidget(), search.EditCodPedido3);
    EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);

    search.EditCodPedido3->clear();
    QTest::keyClicks(search.EditCodPedido3, "017");
    PressKey(search.EditCodPedido3, Qt::Key_Return);
    EXPECT_EQ(search.GradePesqPedido3->model()->rowCount(), 1) << Shown();
    EXPECT_EQ(QApplication::focusWidget(), search.GradePesqPedido3);
}

TEST_F(SearchPanelsTest, EscAbandonsTheOrderSearch) {
    LogIn();
    // Typing into the observation field starts an order: the login does not leave the clerk
    // there.
    EXPECT_NE(QApplication::focusWidget(), Panels().DBEdit5);
    Form().buttons.BitBtn7->click();
    OrderSearchPanel3& search = OrderSearch();
    QTest::keyClicks(search.EditCodPedido3, "017");
    PressKey(search.EditCodPedido3, Qt::Key_Return);
    ASSERT_EQ(search.GradePesqPedido3->model()->rowCount(), 1) << Shown();

    PressKey(search.GradePesqPedido3, Qt::Key_Escape);

    EXPECT_FALSE(search.isVisible());
    EXPECT_FALSE(DM->PEDIDOS.Active());
    EXPECT_TRUE(Form().buttons.BotAddItem->isEnabled());
    EXPECT_TRUE(Form().order.DBComboBox5->isEnabled());
    EXPECT_EQ(Interface("select count(*) from PEDIDOS where NPEDIDO = 7").toInt(), 0);
}

// The pop-up of the order panel lists every open order; one taken over becomes Maria's and her
// own list comes back on it.
TEST_F(SearchPanelsTest, AnOpenOrderIsTakenOverFromTheList) {
    AddWorkAreaOrder("01", 4, "MARIA", "Orçam", "", "R");
    AddWorkAreaOrder("02", 5, "JOAO", "Pedido", "", "R");
    LogIn();
    ASSERT_EQ(DM2->PEDIDOS.RecordCount(), 1);

    Panels().Vertodosospedidosabertosnomomento1->trigger();
    OpenOrdersPanel& list = *Panels().Painel_Pedidos_Abertos;
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.DBGrid4->model()->rowCount(), 2);
    ASSERT_TRUE(DM2->PEDIDOS.Locate("ESTACAO;NPEDIDO", {"02", 5}));
    prompts_.answer(mrYes, QStringLiteral("Trazer o pedido 02.5 de JOAO para a sua área de "
                                          "trabalho?"));
    list.razerestepedidoparaminhareadetrabalho1->trigger();
    list.BitBtn41->click();

    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(DM2->PEDIDOS.RecordCount(), 2);
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger(), 5);
    EXPECT_EQ(Interface("select VENDEDOR from PEDIDOS where NPEDIDO = 5").toString(), "MARIA");
    EXPECT_EQ(prompts_.pendingAnswers(), 0u);
}

// A double click on the order panel's background chooses its colour, kept for ordinary orders;
// the observation field and the credit panel's close button work on the same screen.
TEST_F(SearchPanelsTest, TheOrderPanelsColourAndSmallFields) {
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    LogIn();
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    QTest::mouseDClick(Form().order.PainelPedidos, Qt::LeftButton, {}, QPoint(580, 150));
    EXPECT_EQ(Form().order.PainelPedidos->grab().toImage().pixelColor(580, 150),
              QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(Interface("select CORFUNDO from CONFIG").toInt(), 0x563412);

    ShowAndActivate();  // back from the dialog
    ObservationField& observation = *Panels().DBEdit5;
    observation.setFocus();
    EXPECT_NE(observation.palette().color(QPalette::Base), QColor(Qt::white));
    QTest::keyClicks(&observation, "Entregar cedo");
    PressKey(&observation, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), &observation);
    EXPECT_EQ(DM2->PEDIDOS.FieldByName("OBS1").AsString(), "Entregar cedo");

    CreditPanel& credit = *Panels().PainelCrediario;
    Form().DisableOrderButtons();
    credit.show();
    credit.BitBtn49->click();
    EXPECT_FALSE(credit.isVisible());
    EXPECT_TRUE(Form().buttons.BotAddItem->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Form().order.DBEditPedCRM);
    EXPECT_TRUE(prompts_.texts().isEmpty()) << Shown();
}

}  // namespace
}  // namespace velkoran::testing
