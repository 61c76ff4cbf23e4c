#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>
#include <utility>

namespace velkoran::testing {
namespace {

constexpr char kDipyrone[] = "7891000000011";     // unit "CX"
constexpr char kParacetamol[] = "7891000000035";  // unit "CX"

// The order screen at a clerk's keyboard: a key goes to whatever has the focus, one at a time,
// as a scanner types a code and its Enter; a click goes to a button there.
class ClerkKeyboardTest : public LoginTest {
  public:
    void SetUp() override {
        LoginTest::SetUp();
        StartAtLoginPanel();
        TypeLogin("maria", "1234");
    }

    TForm1& Form() { return *program_->form1; }

    static void Settle() {
        for (int round = 0; round < 5; ++round)
            QCoreApplication::processEvents();
    }
    static QWidget* Focus() { return QApplication::focusWidget(); }

    void Click(QPushButton* button) {
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    static void Key(Qt::Key key) {
        QTest::keyClick(Focus(), key);
        Settle();
    }
    static void Type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClick(Focus(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }
    static void TypeAndEnter(const QString& text) {
        Type(text);
        Key(Qt::Key_Return);
    }
    // The clerk clicks into the items grid, on the quantity of the current item.
    void ClickQuantity() {
        Form().order.DBGridItens->setFocus();
        Settle();
        SelectItemsColumn(Form(), kItemQuantity);
        Settle();
    }
    void Quantity(const QString& text) {
        ClickQuantity();
        TypeAndEnter(text);
    }
    void AddProduct(const char* code, const QString& quantity) {
        Key(Qt::Key_Insert);
        TypeAndEnter(code);
        Quantity(quantity);
    }
    // The order's items as stored: product, quantity and unit, by line.
    QString StoredItems() const {
        return Interface(
                   "select list(CODPROD || ' ' || cast(QDE as numeric(9, 2)) || ' ' || "
                   "UNIDADE, '|') from (select * from ITENS where NPEDIDO = ? order by "
                   "ORDEM)",
                   {order_})
            .toString();
    }
    void OpenOrderWith(const char* code) {
        Click(Form().buttons.BotAddItem);
        order_ = DM2->PEDIDOS.FieldByName("NPEDIDO").AsInteger();
        TypeAndEnter(code);
    }

    int order_ = 0;
};

QString Item(const char* code, const char* quantity) {
    return QString(code) + ' ' + quantity + " CX";
}

// Each refusal of the items grid and of the product entry leaves the clerk where its message
// sends him: what he does next, as told, is what the order stores, and nothing typed in the
// wrong place is kept.
TEST_F(ClerkKeyboardTest, AfterARefusalTheClerkActsWhereTheMessageSays) {
    using Steps = std::function<void(ClerkKeyboardTest&)>;
    const struct {
        const char* refusal;
        Steps refused;
        const char* message;
        Steps asTold;
        QString stored;
    } cases[] = {
        {"a zero quantity and Enter", [](auto& t) { t.Quantity("0"); },
         "Quantidade deve ser igual ou superior a R$ 0.01. Favor corrigir.",
         [](auto&) { TypeAndEnter("3"); }, Item(kParacetamol, "3.00")},
        {"a zero quantity left with Tab",
         [](auto& t) {
             t.ClickQuantity();
             Type("0");
             Key(Qt::Key_Tab);
         },
         "Quantidade deve ser igual ou superior a 0.01. Favor corrigir.",
         [](auto&) { TypeAndEnter("3"); }, Item(kParacetamol, "3.00")},
        {"a comma in the quantity", [](auto& t) { t.Quantity("2,5"); },
         "\"2,5\" não é um valor válido para \"Quant.\". Favor corrigir.",
         [](auto&) { TypeAndEnter("3"); }, Item(kParacetamol, "3.00")},
        {"a quantity too large", [](auto& t) { t.Quantity("9999999"); },
         "A quantidade de um item não pode passar de 1000000. Favor corrigir.",
         [](auto&) { TypeAndEnter("3"); }, Item(kParacetamol, "3.00")},
        // The quantity's Enter leaves the clerk on the unit, where the next scan lands.
        {"a code scanned on the unit",
         [](auto& t) {
             t.Quantity("1");
             TypeAndEnter(kDipyrone);
         },
         "\"7891000000011\" não é aceito em \"Unid\": a unidade do item vem do cadastro do "
         "produto. Para incluir um produto, tecle <Insert>.",
         [](auto& t) { t.AddProduct(kDipyrone, "2"); },
         Item(kParacetamol, "1.00") + '|' + Item(kDipyrone, "2.00")},
        {"a product entered again",
         [](auto& t) {
             t.Quantity("1");
             t.AddProduct(kDipyrone, "2");
             Key(Qt::Key_Insert);
             TypeAndEnter(kParacetamol);
         },
         "O produto \"PARACETAMOL 750MG CX 20 COMP\" já está neste pedido. Altere a quantidade "
         "do item.",
         [](auto&) { TypeAndEnter("5"); },
         Item(kParacetamol, "5.00") + '|' + Item(kDipyrone, "2.00")},
        {"a product chosen again by its name",
         [](auto& t) {
             t.Quantity("1");
             t.AddProduct(kDipyrone, "2");
             Key(Qt::Key_Insert);
             TypeAndEnter("paracetamol");
             Key(Qt::Key_Return);
         },
         "O produto \"PARACETAMOL 750MG CX 20 COMP\" já está neste pedido. Altere a quantidade "
         "do item.",
         [](auto&) { TypeAndEnter("5"); },
         Item(kParacetamol, "5.00") + '|' + Item(kDipyrone, "2.00")},
        {"an unknown code",
         [](auto& t) {
             t.Quantity("1");
             Key(Qt::Key_Insert);
             TypeAndEnter("7891999999999");
         },
         "Código 7891999999999 não encontrado no Cad. de Produtos.",
         [](auto& t) {
             TypeAndEnter(kDipyrone);
             t.Quantity("2");
         },
         Item(kParacetamol, "1.00") + '|' + Item(kDipyrone, "2.00")},
        {"a description not in stock",
         [](auto& t) {
             t.Quantity("1");
             Key(Qt::Key_Insert);
             TypeAndEnter("zzzz");
         },
         "Não foi encontrado no estoque nenhum produto com a descrição semelhante à "
         "solicitada.",
         [](auto& t) {
             TypeAndEnter(kDipyrone);
             t.Quantity("2");
         },
         Item(kParacetamol, "1.00") + '|' + Item(kDipyrone, "2.00")},
        // "Sai&r" names the first item without a quantity, not the one the clerk is on.
        {"leaving with an item without quantity",
         [](auto& t) {
             t.AddProduct(kDipyrone, "2");
             TClientDataSet& items = DM2->ITENS;
             items.Locate("CODPROD", {kParacetamol});
             items.Edit();
             items.FieldByName("QDE").SetAsFloat(0);
             items.Post();
             items.Locate("CODPROD", {kDipyrone});
             t.Click(t.Form().buttons.FechPedidos);
         },
         "Quantidade vendida do Produto \"PARACETAMOL 750MG CX 20 COMP\", deve ser igual ou "
         "superior a 0.01. Favor corrigir.",
         [](auto&) { TypeAndEnter("3"); },
         Item(kParacetamol, "3.00") + '|' + Item(kDipyrone, "2.00")},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        if (!std::exchange(first, false))
            NextCase();
        OpenOrderWith(kParacetamol);
        ASSERT_EQ(Messages(), QStringList{});

        c.refused(*this);
        EXPECT_EQ(Messages(), QStringList{c.message});
        c.asTold(*this);
        // The next order takes the screen: what this one holds is posted.
        Click(Form().buttons.BotAddItem);

        EXPECT_EQ(StoredItems(), c.stored) << Messages().join('|').toStdString();
    }
}

}  // namespace
}  // namespace velkoran::testing
