#include "ui/form1/items_grid.h"
#include "data/rules/item_checks.h"

#include "data/modules/edit_unlock.h"
#include "data/modules/tdm2.h"
#include "data/rules/order_totals.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"
#include "ui/message_box_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace velkoran::testing {
namespace {

constexpr char kDipyrone[] = "7891000000011";  // batch DIP2401: 200 in the stock room
constexpr char kDipyroneName[] = "DIPIRONA SODICA 500MG CX 10 COMP";

class ItemsGridTest : public LoginTest {
  protected:
    void TearDown() override {
        OrderEditUnlocked = false;
        LoginTest::TearDown();
    }

    // The order 01.4 of MARIA with the items given, shown after the login.
    void OpenOrderWith(const std::vector<std::vector<QVariant>>& items, const char* vetf = "",
                       const char* agreement = "", const QStringList& dipyroneUpdates = {}) {
        StartAtLoginPanel();
        for (const QString& update : dipyroneUpdates)
            UpdateCentral(update, {kDipyrone});
        // The order's health unit and prescriber are kept for the next order in the station's
        // work folder.
        QDir().mkpath(ProgramPath(QStringLiteral("Interfac01")));
        AddWorkAreaOrder("01", 4, "MARIA", "Pedido", vetf, "R");
        UpdateInterface("update PEDIDOS set CONVENIO = ? where NPEDIDO = 4", {agreement});
        for (const std::vector<QVariant>& item : items)
            AddItem(item);
        TypeLogin("maria", "1234");
        ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
        DM2->ITENS.First();
    }
    // Line, product, batch, description, quantity, unit price, location.
    void AddItem(const std::vector<QVariant>& item) {
        UpdateInterface(
            "insert into ITENS (ESTACAO, NPEDIDO, ORDEM, CODPROD, NUMLOTEMEDICAM, "
            "DESCRICAO, QDE, VALUNIT, LABORATORIO, FABRICANTE, UNIDADE, DESCMAX) "
            "values ('01', 4, ?, ?, ?, ?, ?, ?, ?, '', 'CX', 20)",
            item);
    }
    static std::vector<QVariant> Dipyrone(double quantity, const char* location = "Almoxarifado") {
        return {1, kDipyrone, ".", kDipyroneName, quantity, 4.5, location};
    }

    TForm1& Form() { return *program_->form1; }
    QTableView& Grid() { return *Form().order.DBGridItens; }
    static QString Item(const char* column) {
        return DM2->ITENS.FieldByName(QLatin1String(column)).AsString();
    }
    QStringList StoredItems() const {
        QStringList rows;
        for (int line = 1; line <= 3; ++line) {
            const QVariant row = Interface(
                "select ORDEM || ' ' || CODPROD || ' ' || NUMLOTEMEDICAM || ' ' || "
                "coalesce(DESCRICAO, '') from ITENS where NPEDIDO = 4 and ORDEM = ?",
                {line});
            if (!row.isNull())
                rows << row.toString();
        }
        return rows;
    }
    // The clerk on the quantity column, where the grid's own steering puts him.
    void OnQuantityColumn() {
        Grid().setFocus();
        QCoreApplication::processEvents();
        SelectItemsColumn(Form(), kItemQuantity);
    }
    void Type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

// A quantity typed and Enter: the item gets the earliest valid batch and the clerk stands on
// its unit, on the same item.
TEST_F(ItemsGridTest, TypingAQuantityGivesTheItemItsBatch) {
    OpenOrderWith(
        {Dipyrone(1),
         {2, "7891000000035", ".", "PARACETAMOL 750MG CX 20 COMP", 1, 6.2, "Almoxarifado"}});
    OnQuantityColumn();

    Type("3");

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(SelectedItemsColumn(Form()), kItemUnit);
    EXPECT_EQ(Grid().currentIndex().row(), 0);
    EXPECT_EQ(Item("ORDEM"), "1");
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    EXPECT_EQ(Interface("select QDE || ' ' || NUMLOTEMEDICAM || ' ' || VALTOT from ITENS "
                        "where NPEDIDO = 4 and ORDEM = 1")
                  .toString(),
              "3.00000000 DIP2401 13.50000000");
    // Only the current item is computed again; the other one was stored without a total.
    EXPECT_DOUBLE_EQ(DM2->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(), 13.5);
}

// The quantity cell takes the characters of a number only, as they are typed; a text of them
// that is still no number is refused with a message, without a report, and the cell takes the
// next quantity typed.
TEST_F(ItemsGridTest, TheQuantityCellTakesNumbersOnly) {
    OpenOrderWith({Dipyrone(1)});
    OnQuantityColumn();

    Type("2a");
    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(), "2.00000000");

    OnQuantityColumn();
    EXPECT_NO_THROW(Type("1e"));
    WaitUntil([this] { return !prompts_.texts().isEmpty(); });
    EXPECT_EQ(prompts_.texts(),
              QStringList{"\"1e\" não é um valor válido para \"Quant.\". Favor corrigir."});
    EXPECT_EQ(Grid().currentIndex().column(), kItemQuantity);

    OnQuantityColumn();
    Type("3");
    EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(), "3.00000000");
}

// Ten boxes of a product whose earliest batch holds four: the row of the other six is of the
// same product, counted in its unit, and the order totals both rows.
TEST_F(ItemsGridTest, TheRestOfASplitItemKeepsItsUnitAndTheOrderItsTotal) {
    StartAtLoginPanel();
    TypeLogin("maria", "1234");
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000028");
    PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    const QString unit = Item("UNIDADE");
    ASSERT_NE(unit, "un");
    OnQuantityColumn();
    Type("10");
    EXPECT_EQ(Interface("select list(cast(QDE as integer) || ' ' || UNIDADE, ', ') from "
                        "(select QDE, UNIDADE from ITENS where NPEDIDO = 8 order by ORDEM)")
                  .toString(),
              "4 " + unit + ", 6 " + unit)
        << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(Interface("select cast(PRECOTOTAL as numeric(9, 2)) || '' from PEDIDOS where "
                        "NPEDIDO = 8")
                  .toString(),
              "189.00");
    EXPECT_NEAR(DM2->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(), 189, 0.005);
}

// A quantity still being typed when a close is refused is the item's, and so are the totals
// it makes: the item's and the order's, in the work area.
TEST_F(ItemsGridTest, AQuantityPostedByARefusedCloseCarriesItsTotals) {
    StartAtLoginPanel();
    AddWorkAreaOrder("01", 4, "MARIA", "Pedido", "", "R");
    // The demo's order 01.7 of two days ago is of the same patient.
    UpdateInterface(
        "update PEDIDOS set PACIENTE = 'JOSE DA SILVA', DATAPEDIDO = ? where "
        "NPEDIDO = 4",
        {QDate(2026, 12, 11)});
    AddItem({1, kDipyrone, "DIP2401", kDipyroneName, 1, 4.5, "Almoxarifado"});
    TypeLogin("maria", "1234");
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    OnQuantityColumn();
    QTest::keyClick(QApplication::focusWidget(), '3');
    ASSERT_NE(QApplication::focusWidget(), &Grid()) << "the quantity is not being typed";

    prompts_.answer(mrNo);  // "Deseja FECHAR/SALVAR este pedido assim mesmo?"
    Form().buttons.BitBtn5->click();
    QCoreApplication::processEvents();

    ASSERT_EQ(prompts_.pendingAnswers(), 0U);
    EXPECT_EQ(Interface("select cast(QDE as integer) || ' ' || cast(VALTOT as numeric(9, 2)) from "
                        "ITENS where NPEDIDO = 4")
                  .toString(),
              "3 13.50");
    EXPECT_EQ(Interface("select cast(PRECOTOTAL as numeric(9, 2)) || '' from PEDIDOS where "
                        "NPEDIDO = 4")
                  .toString(),
              "13.50");
    EXPECT_DOUBLE_EQ(DM2->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(), 13.5);
}

// A quantity refused on Enter stays in its cell until the next item posts it: the item's and the
// order's totals follow it then, as they do when the column is left.
TEST_F(ItemsGridTest, AQuantityPostedByTheNextItemCarriesItsTotals) {
    StartAtLoginPanel();
    TypeLogin("maria", "1234");
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000035");  // 6.20 a box
    PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
    OnQuantityColumn();
    Type("2");
    OnQuantityColumn();
    Type("0");
    ASSERT_EQ(prompts_.texts(),
              QStringList{"Quantidade deve ser igual ou superior a R$ 0.01. Favor corrigir."});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Form().productEntry.EditCodProd);
    QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000028");
    PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);

    ASSERT_EQ(Interface("select count(*) from ITENS where NPEDIDO = 8").toInt(), 2)
        << prompts_.texts().join("|").toStdString();
    EXPECT_EQ(Interface("select cast(QDE as numeric(9, 2)) || ' ' || cast(VALTOT as numeric(9, "
                        "2)) from ITENS where NPEDIDO = 8 and ORDEM = 1")
                  .toString(),
              "0.00 0.00");
    EXPECT_EQ(Interface("select cast(PRECOTOTAL as numeric(9, 2)) || '' from PEDIDOS where "
                        "NPEDIDO = 8")
                  .toString(),
              "0.00");
}

// A product entered again is refused with the message to change the quantity of the item
// there is: the clerk stands on that quantity, and the number typed next is that quantity,
// not the unit.
TEST_F(ItemsGridTest, AProductEnteredAgainLeavesTheClerkOnItsQuantity) {
    StartAtLoginPanel();
    TypeLogin("maria", "1234");
    Form().buttons.BotAddItem->click();
    QCoreApplication::processEvents();
    QTest::keyClicks(Form().productEntry.EditCodProd, kDipyrone);
    PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
    ASSERT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    const QString unit = Item("UNIDADE");
    OnQuantityColumn();
    Type("2");

    QTest::keyClick(&Grid(), Qt::Key_Insert);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), Form().productEntry.EditCodProd);
    QTest::keyClicks(Form().productEntry.EditCodProd, kDipyrone);
    PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
    ASSERT_EQ(prompts_.texts().size(), 1);
    EXPECT_TRUE(prompts_.texts()[0].contains("já está neste pedido"))
        << prompts_.texts()[0].toStdString();

    EXPECT_EQ(SelectedItemsColumn(Form()), kItemQuantity);
    Type("5");
    EXPECT_EQ(Interface("select list(cast(QDE as integer) || ' ' || UNIDADE) from ITENS where "
                        "NPEDIDO = 8")
                  .toString(),
              "5 " + unit)
        << prompts_.texts().join('|').toStdString();
}

// A quantity typed is the item's as typed, or refused with a message while the item keeps the
// one it had: a number too large for an item never turns into another.
TEST_F(ItemsGridTest, AQuantityTooLargeIsRefusedNotChanged) {
    OpenOrderWith({Dipyrone(1)});
    for (const char* typed : {"9999999", "99999999"}) {
        SCOPED_TRACE(typed);
        const qsizetype before = prompts_.texts().size();
        OnQuantityColumn();
        EXPECT_NO_THROW(Type(typed));
        WaitUntil([&] { return prompts_.texts().size() > before; });
        EXPECT_EQ(prompts_.texts().size(), before + 1);
        EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(),
                  "1.00000000");
        EXPECT_DOUBLE_EQ(DM2->ITENS.FieldByName("QDE").AsFloat(), 1);
    }
}

// A quantity too large left half-typed is refused with its message on each road that would
// post it, and the item keeps the one it had; the quantity typed next is the item's.
TEST_F(ItemsGridTest, AQuantityTooLargeIsRefusedOnEveryRoadThatPostsIt) {
    OpenOrderWith({Dipyrone(1)});
    const std::vector<std::pair<const char*, std::function<void()>>> roads = {
        {"the grid entered again", [this] { Grid().setFocus(); }},
        {"Enter", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
        {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
        {"a click on the description",
         [this] {
             const QModelIndex cell = Grid().model()->index(0, kItemDescription);
             QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {},
                               Grid().visualRect(cell).center());
         }},
        {"Insert", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert); }},
    };
    const QString quantity = QStringLiteral("select QDE || '' from ITENS where NPEDIDO = 4");
    for (const auto& [road, take] : roads) {
        SCOPED_TRACE(road);
        const QString kept = Interface(quantity).toString();
        const qsizetype before = prompts_.texts().size();
        OnQuantityColumn();
        for (const QChar c : QStringLiteral("9999999"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        ASSERT_NE(QApplication::focusWidget(), &Grid()) << "the quantity is not being typed";
        take();
        QCoreApplication::processEvents();
        WaitUntil([&] { return prompts_.texts().size() > before; });
        EXPECT_EQ(prompts_.texts().mid(before),
                  QStringList{"A quantidade de um item não pode passar de 1000000. Favor "
                              "corrigir."});
        EXPECT_EQ(Interface(quantity).toString(), kept);
        if (Form().productEntry.PainelPesqItem->isVisible())
            continue;
        OnQuantityColumn();
        const bool half = kept == "2.50000000";
        Type(half ? "3" : "2.5");
        EXPECT_EQ(Interface(quantity).toString(), half ? "3.00000000" : "2.50000000")
            << prompts_.texts().join('|').toStdString();
        EXPECT_EQ(prompts_.texts().size(), before + 1) << prompts_.texts().join('|').toStdString();
    }
}

// The central copy of an item keeps its quantity in cents: one typed finer (a code scanned
// into the quantity being typed) is refused with a message, so that the closed item's total is
// its stored quantity times its price, whichever road posts it.
TEST_F(ItemsGridTest, AQuantityFinerThanCentsIsRefusedAndTheClosedTotalsFollowTheStoredOne) {
    const struct {
        const char* road;
        const char* typed;
        bool enter;
    } roads[] = {{"Enter", "2.5789", true},
                 {"a code scanned into it", "2.57891000000035", true},
                 {"the close", "2.5789", false}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        if (&r != roads)
            NextCase();
        StartAtLoginPanel();
        TypeLogin("maria", "1234");
        const qsizetype before = prompts_.texts().size();
        Form().buttons.BotAddItem->click();
        QCoreApplication::processEvents();
        QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000028");  // 18.90 a box
        PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
        ASSERT_EQ(prompts_.texts().size(), before) << prompts_.texts().join('|').toStdString();
        OnQuantityColumn();
        for (const QChar c : QString(r.typed))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        if (r.enter)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // The button shown pressed by its key clicks a moment later; a close refused by the
        // quantity's message is pressed again.
        const auto close = [this] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
            WaitUntil([this] { return Interface("select count(*) from PEDIDOS").toInt() == 0; });
        };
        close();
        if (Interface("select count(*) from PEDIDOS").toInt() > 0)
            close();

        ASSERT_EQ(
            Central("select count(*) from ITENS where ESTACAO = '01' and NPEDIDO = 8").toInt(), 1)
            << prompts_.texts().join('|').toStdString();
        EXPECT_EQ(Central("select QDE || ' ' || VALTOT || ' ' || VALUNIT from ITENS where "
                          "ESTACAO = '01' and NPEDIDO = 8 and VALTOT = cast(QDE * VALUNIT as "
                          "numeric(15, 2))")
                      .toString(),
                  "1.00 18.90 18.90")
            << Central(
                   "select QDE || ' ' || VALTOT || ' ' || VALUNIT from ITENS where ESTACAO = "
                   "'01' and NPEDIDO = 8")
                   .toString()
                   .toStdString();
        EXPECT_EQ(prompts_.texts().mid(before).filter("casas decimais").size(), 1)
            << prompts_.texts().join('|').toStdString();
    }
}

// An item another copy changed after this one read it is not written over, and the clerk is
// told: the quantity typed is not taken in silence.
TEST_F(ItemsGridTest, AQuantityThatCannotBeStoredIsToldAndTheStoredOneShown) {
    OpenOrderWith({Dipyrone(1)});
    OnQuantityColumn();
    QTest::keyClick(QApplication::focusWidget(), '3');
    ASSERT_NE(QApplication::focusWidget(), &Grid()) << "the quantity is not being typed";
    UpdateInterface("update ITENS set QDE = 5 where NPEDIDO = 4", {});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    WaitUntil([this] { return !prompts_.texts().isEmpty(); });
    ASSERT_FALSE(prompts_.texts().isEmpty());
    EXPECT_TRUE(prompts_.texts().first().startsWith("O item \"" + QString(kDipyroneName) +
                                                    "\" não foi gravado"))
        << prompts_.texts().join('|').toStdString();
    EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(), "5.00000000");
}

// A comma typed as the decimal mark is not dropped, which would read 2,5 as 25: the text is
// refused with a message and the item keeps its quantity until a number is typed.
TEST_F(ItemsGridTest, ACommaInTheQuantityIsRefusedNotDropped) {
    OpenOrderWith({Dipyrone(1)});
    OnQuantityColumn();

    EXPECT_NO_THROW(Type("2,5"));
    WaitUntil([this] { return !prompts_.texts().isEmpty(); });
    EXPECT_EQ(prompts_.texts(),
              QStringList{"\"2,5\" não é um valor válido para \"Quant.\". Favor corrigir."});
    EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(), "1.00000000");

    OnQuantityColumn();
    Type("2.5");
    EXPECT_EQ(Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString(), "2.50000000");
}

// Enter moves on by the column being left; the description column is never stayed in, so
// every road back to it ends on the quantity.
TEST_F(ItemsGridTest, EnterMovesOnByTheColumnLeft) {
    const struct {
        int from;
        double quantity;
        int landing;
        const char* message;
    } cases[] = {
        {kItemQuantity, 2, kItemUnit, nullptr},
        {kItemQuantity, 0.001, kItemQuantity,
         "Quantidade deve ser igual ou superior a R$ 0.01. Favor corrigir."},
        {kItemUnit, 2, kItemQuantity, nullptr},
        {kItemBatch, 2, kItemQuantity, nullptr},
        {kItemLocation, 2, kItemLocation, nullptr},
    };
    OpenOrderWith({Dipyrone(2)});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        DM2->ITENS.Edit();
        DM2->ITENS.FieldByName("QDE").SetAsFloat(c.quantity);
        OnQuantityColumn();
        if (c.from != kItemQuantity)
            SelectItemsColumn(Form(), c.from);
        ASSERT_EQ(SelectedItemsColumn(Form()), c.from);
        const qsizetype before = prompts_.texts().size();

        PressKey(&Grid(), Qt::Key_Return);

        EXPECT_EQ(SelectedItemsColumn(Form()), c.landing);
        EXPECT_EQ(prompts_.texts().mid(before), c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(QApplication::focusWidget(), &Grid());
    }
}

// What a box of the program showed: its title, its text and its buttons.
struct ShownBox {
    QString title;
    QString text;
    QStringList buttons;
};

// The key pressed while the program's own boxes are up; the box that comes is answered with
// the button of that caption.
ShownBox AnswerBox(const QString& press, const std::function<void()>& key) {
    MessageBoxPrompts boxes;
    ScopedPrompts shownOnScreen(boxes);
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box";
            return;
        }
        shown.title = box->windowTitle();
        shown.text = box->text();
        QAbstractButton* target = nullptr;
        for (QAbstractButton* button : box->buttons()) {
            shown.buttons << button->text();
            target = button->text() == press ? button : target;
        }
        if (target != nullptr)
            target->click();
        else
            box->reject();
    });
    key();
    QCoreApplication::processEvents();
    return shown;
}

// Ctrl+Del asks before it takes the current item out, in the screen's language, buttons too;
// the order is totalled again.
TEST_F(ItemsGridTest, CtrlDeleteTakesTheItemOutAfterAsking) {
    OpenOrderWith(
        {{1, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"},
         {2, "7891000000035", "PCT2405", "PARACETAMOL 750MG CX 20 COMP", 1, 6.2, "Almoxarifado"}});
    OnQuantityColumn();
    const auto ctrlDelete = [this] {
        QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
    };
    const ShownBox asked = AnswerBox("Cancelar", ctrlDelete);
    EXPECT_EQ(asked.title, QString::fromUtf8("Confirmação"));
    EXPECT_EQ(asked.text, "Excluir registro?");
    EXPECT_EQ(asked.buttons, (QStringList{"OK", "Cancelar"}));
    EXPECT_EQ(StoredItems().size(), 2);

    DM2->ITENS.First();
    AnswerBox("OK", ctrlDelete);

    EXPECT_EQ(StoredItems(), QStringList{"2 7891000000035 PCT2405 PARACETAMOL 750MG CX 20 COMP"});
    EXPECT_DOUBLE_EQ(DM2->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(), 6.2);
}

TEST_F(ItemsGridTest, AnItemWithoutAValidBatchIsNamed) {
    OpenOrderWith({Dipyrone(2, "Loja")});
    OnQuantityColumn();
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Não foi encontrado um Lote válido no estoque com quantidade "
                          "suficiente para \"DIPIRONA SODICA 500MG CX 10 COMP\""});
    EXPECT_EQ(Item("NUMLOTEMEDICAM"), ".");
}

// A new item is taken in the product entry however the clerk asks for one in the grid: "(",
// "-", Insert, and Down below the last item; no blank row is added.
TEST_F(ItemsGridTest, ParenthesisMinusInsertAndDownOpenTheProductEntry) {
    OpenOrderWith({Dipyrone(2)});
    for (const Qt::Key key : {Qt::Key_ParenLeft, Qt::Key_Minus, Qt::Key_Insert, Qt::Key_Down}) {
        SCOPED_TRACE(key);
        OnQuantityColumn();
        QTest::keyClick(&Grid(), key);
        EXPECT_TRUE(Form().productEntry.PainelPesqItem->isVisible());
        EXPECT_FALSE(Grid().isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), Form().productEntry.EditCodProd);
        Form().productEntry.PainelPesqItem->hide();
        Form().EnableOrderButtons();
        Form().EnableOrderFields();
    }
    EXPECT_EQ(Item("DESCRICAO"), kDipyroneName);
    EXPECT_EQ(DM2->ITENS.RecordCount(), 1);
}

// Leaving the quantity: the product's controlled mark, the agreement's discount for the
// product's class (its family read before the product list closes), the totals; a quantity
// above 1000000 is refused and the item keeps the one it had. Nothing is rounded.
TEST_F(ItemsGridTest, LeavingTheQuantityChecksTheItem) {
    const struct {
        double typed;
        double kept;
        double percent;
        int messages;
    } cases[] = {{3, 3, 15, 0}, {1000000, 1000000, 15, 0}, {1000000.25, 1000000, 15, 1}};
    OpenOrderWith({{1, kDipyrone, "DIP2401", kDipyroneName, 1, 0.33333333, "Almoxarifado"}}, "",
                  "PREFEITURA MUNICIPAL",
                  {"update COMPONEN set FAMILIA = 'GENERICOS', CONTROLADA = 'Sim' where CODIGO = ?",
                   "update ESTLOTE set SALDOCORRENTE = 5000000 where CODIGO = ?"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        OnQuantityColumn();
        DM2->ITENS.Edit();
        DM2->ITENS.FieldByName("QDE").SetAsFloat(c.typed);

        const qsizetype before = prompts_.texts().size();
        SelectItemsColumn(Form(), kItemUnit);

        EXPECT_EQ(prompts_.texts().size() - before, c.messages)
            << prompts_.texts().join('|').toStdString();
        EXPECT_EQ(Item("CONTROLADA"), "Sim");
        EXPECT_DOUBLE_EQ(DM2->ITENS.FieldByName("QDE").AsFloat(), c.kept);
        EXPECT_DOUBLE_EQ(DM2->ITENS.FieldByName("DESCPERC").AsFloat(), c.percent);
        EXPECT_NEAR(DM2->ITENS.FieldByName("VALTOT").AsFloat(), c.kept * 0.33333333, 1e-8);
        EXPECT_NEAR(DM2->ITENS.FieldByName("VALFINAL").AsFloat(), c.kept * 0.33333333 * 0.85, 1e-8);
        // The order's own columns keep two decimals.
        EXPECT_NEAR(DM2->PEDIDOS.FieldByName("PRECOTOTAL").AsFloat(), c.kept * 0.33333333, 0.005);
        // The health-unit dialog's class discount above 100 falls back to it.
        EXPECT_DOUBLE_EQ(LastAcceptedItemDiscount(), 15);
    }
}

// The batch an item names must hold its quantity; otherwise the first batch that holds it
// is taken.
TEST_F(ItemsGridTest, TheNamedBatchMustHoldTheQuantity) {
    const struct {
        const char* batch;
        double quantity;
        const char* kept;
        const char* message;
    } cases[] = {
        {"AMX2401", 3, "AMX2401", nullptr},
        {"AMX2401", 10, "AMX2402", nullptr},
        {"AMX2401", 500, "AMX2401", "A quantidade existente no estoque é insuficiente."},
        {"AMX9999", 1, "AMX9999", "Não encontrei o lote especificado no estoque"},
    };
    OpenOrderWith(
        {{1, "7891000000028", "AMX2401", "AMOXICILINA 500MG CX 21 CAPS", 1, 18.9, "Almoxarifado"}});
    TClientDataSet& items = DM2->ITENS;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity);
        const qsizetype before = prompts_.texts().size();
        items.Edit();
        items.FieldByName("FABRICANTE").SetAsString("DISTRIBUIDORA SAUDE LTDA");
        items.FieldByName("NUMLOTEMEDICAM").SetAsString(c.batch);
        items.FieldByName("QDE").SetAsFloat(c.quantity);

        CheckBatchBalance();

        EXPECT_EQ(Item("NUMLOTEMEDICAM"), c.kept);
        EXPECT_EQ(prompts_.texts().mid(before), c.message ? QStringList{c.message} : QStringList{});
        items.Cancel();
    }
}

TEST_F(ItemsGridTest, AQuantityBelowTheMinimumIsRefusedOnLeaving) {
    OpenOrderWith({Dipyrone(2)});
    OnQuantityColumn();
    DM2->ITENS.Edit();
    DM2->ITENS.FieldByName("QDE").SetAsFloat(0.005);

    const QRect batch = Grid().visualRect(Grid().model()->index(0, kItemBatch));

    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, batch.center());

    ASSERT_FALSE(prompts_.texts().isEmpty())
        << Interface("select QDE || '' from ITENS where NPEDIDO = 4").toString().toStdString()
        << DM2->ITENS.FieldByName("QDE").AsFloat();
    EXPECT_EQ(prompts_.texts().first(),
              "Quantidade deve ser igual ou superior a 0.01. Favor corrigir.");
    EXPECT_EQ(SelectedItemsColumn(Form()), kItemQuantity);
    // The cell shown as chosen is the one the clerk is on.
    EXPECT_EQ(Grid().selectionModel()->selectedIndexes(),
              QModelIndexList{Grid().model()->index(0, kItemQuantity)});
}

// Entering the grid removes the blank rows, each by its whole key: the other row of a product
// split over two batches stays.
TEST_F(ItemsGridTest, EnteringTheGridRemovesBlankItemsOnly) {
    OpenOrderWith({{1, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"},
                   {2, kDipyrone, "DIP2402", "", 1, 4.5, "Almoxarifado"}});
    Form().buttons.BitBtn7->setFocus();

    Grid().setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();

    EXPECT_EQ(StoredItems(), QStringList{"1 7891000000011 DIP2401 " + QString(kDipyroneName)});
    EXPECT_EQ(SelectedItemsColumn(Form()), kItemQuantity);
    EXPECT_FALSE(Form().password->isVisible());
}

// On a closed order the grid asks for the supervisor's code and touches nothing.
TEST_F(ItemsGridTest, AClosedOrderIsLockedUntilUnlocked) {
    OpenOrderWith({{1, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"},
                   {2, "0000000000000", ".", "", 1, 0, "Almoxarifado"}},
                  "01");
    const QStringList both = StoredItems();
    ASSERT_EQ(both.size(), 2);
    const QRect cell = Grid().visualRect(Grid().model()->index(0, kItemUnit));

    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());

    EXPECT_TRUE(Form().password->isVisible());
    EXPECT_EQ(StoredItems(), both);
    Form().password->hide();
    QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(Form().password->isVisible());
    EXPECT_EQ(StoredItems(), both);
    EXPECT_FALSE(prompts_.texts().contains("Excluir registro?"));

    Form().password->hide();
    OrderEditUnlocked = true;
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(Form().password->isVisible());
    EXPECT_EQ(StoredItems(), both.mid(0, 1));
}

// Where closed orders are locked completely, the lock is the ordinary one: the supervisor's
// code of the day opens the order.
TEST_F(ItemsGridTest, ACompleteLockIsLiftedByTheCodeOfTheDay) {
    WriteSettings({{"BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:", "Bloquear completamente"}});
    OpenOrderWith({{1, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"}}, "01");
    const QRect cell = Grid().visualRect(Grid().model()->index(0, kItemQuantity));
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(Form().password->isVisible());

    // The code of Friday 11 December with the key number of the program folder.
    const int key = readFirstLine(ProgramPath("adic.txt")).value_or(QString()).toInt();
    Form().password->Edit1->setText(QString::number(1112 + key));
    QTest::keyClick(Form().password->Edit1, Qt::Key_Return);

    EXPECT_TRUE(prompts_.texts().isEmpty()) << prompts_.texts().join('|').toStdString();
    EXPECT_TRUE(OrderEditUnlocked);
    EXPECT_FALSE(Form().password->isVisible());
}

// The quantity still being typed into the grid counts as well.
TEST_F(ItemsGridTest, LeavingIsRefusedWhileAnItemHasNoQuantity) {
    OpenOrderWith(
        {{1, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"},
         {2, "7891000000035", "PCT2405", "PARACETAMOL 750MG CX 20 COMP", 1, 6.2, "Almoxarifado"}});
    DM2->ITENS.Last();
    DM2->ITENS.Edit();
    DM2->ITENS.FieldByName("QDE").SetAsFloat(0.001);
    const qsizetype before = prompts_.texts().size();

    Form().buttons.FechPedidos->click();

    ASSERT_GT(prompts_.texts().size(), before);
    EXPECT_EQ(prompts_.texts().at(before),
              "Quantidade vendida do Produto \"PARACETAMOL 750MG CX 20 COMP\", deve ser igual "
              "ou superior a 0.01. Favor corrigir.");
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    EXPECT_EQ(DM2->ITENS.FieldByName("ORDEM").AsInteger(), 2);
}

// With the order's fields switched off (an imported order) the clerk is sent to the navigator.
TEST_F(ItemsGridTest, ALockedGridSendsTheClerkToTheNavigator) {
    OpenOrderWith({{1, kDipyrone, "DIP2401", kDipyroneName, 0, 4.5, "Almoxarifado"}});
    Form().DisableOrderFields();

    Form().buttons.FechPedidos->click();

    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Form().order.DBNavigator2);
}

// The blank rows at the head of the order go, each by its whole key; the program ends.
TEST_F(ItemsGridTest, LeavingDropsTheLeadingBlankItems) {
    OpenOrderWith({{1, kDipyrone, "DIP2402", "", 1, 0, "Almoxarifado"},
                   {2, kDipyrone, "DIP2401", kDipyroneName, 2, 4.5, "Almoxarifado"}});

    Form().buttons.FechPedidos->click();

    EXPECT_FALSE(Form().isVisible());
    EXPECT_EQ(StoredItems(), QStringList{"2 7891000000011 DIP2401 " + QString(kDipyroneName)});
}

}  // namespace
}  // namespace velkoran::testing
