#include "data/modules/tdm2.h"
#include "tests/e2e/login/login_fixture.h"
#include "tests/support/qt_printers.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace velkoran::testing {
namespace {

// "&Fechar Pedido" pressed with its key while a field of the header is still being typed
// into: the focus never left the field, and what it holds is the order's all the same.
class CloseWhileTypingTest : public LoginTest {
  protected:
    TForm1& Form() { return *program_->form1; }
    std::string Shown() const { return Messages().join('|').toStdString(); }
};

TEST_F(CloseWhileTypingTest, WhatIsBeingTypedIsClosedWithTheOrder) {
    struct Case {
        const char* name;
        QLineEdit* (*field)(TForm1&);
        const char* typed;
        const char* stored;  // a central column, as the close keeps it
        const char* expected;
    };
    const Case cases[] = {
        {"prescriber's number", [](TForm1& f) { return f.order.DBEditPedCRM; }, "98765",
         "CRM || ' ' || MEDICO", "98765 DRA. HELENA COSTA"},
        {"patient", [](TForm1& f) { return f.order.DBEdit3; }, "MARCOS DE SOUZA", "PACIENTE",
         "Marcos de Souza"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            NextCase();
        StartAtLoginPanel();
        TypeLogin("maria", "1234");
        Form().buttons.BotAddItem->click();
        QCoreApplication::processEvents();
        QTest::keyClicks(Form().productEntry.EditCodProd, "7891000000011");
        PressKey(Form().productEntry.EditCodProd, Qt::Key_Return);
        DM2->ITENS.Post();
        ASSERT_TRUE(Messages().isEmpty()) << Shown();

        QLineEdit* field = c.field(Form());
        field->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), field);
        QTest::keyClicks(field, c.typed);
        Form().buttons.BitBtn5->click();
        QCoreApplication::processEvents();

        EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0) << Shown();
        EXPECT_EQ(Central(QString("select %1 from PEDIDOS where ESTACAO = '01' and NPEDIDO = 8")
                              .arg(c.stored))
                      .toString(),
                  c.expected)
            << Shown();
        // Nothing of the field runs for the order no longer shown.
        EXPECT_TRUE(Messages().isEmpty()) << Shown();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        Form().close();
        EXPECT_EQ(Interface("select count(*) from PEDIDOS").toInt(), 0);
    }
}

}  // namespace
}  // namespace velkoran::testing
