/*
 * Drives the client dialog TForm3 over the seeded units through its activation, button handlers
 * and keys, and checks what it copies into the work-area order, when its client list shows, and
 * what it registers. Each test first sets the order's name, and sometimes its telephone, then
 * activates the form or leaves its name field. It reads the result from the order row, the form's
 * Values, the listed clients, or counts on the central and interface databases. Parameterised
 * suites cover names that open the list and telephone searches inside it.
 */
#include "tests/integration/health_unit/health_unit_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran::testing {
namespace {

using namespace schema;

// sendEvent delivers the key press right away, so the widget's handler has run when Press returns;
// no key release is sent.
void Press(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

TEST_F(HealthUnitTest, ActivationWithoutANameClearsThePatientAndTheUnitsPhone) {
    // An empty name with a telephone: activation clears the unit's telephone and the patient
    // fields without a prompt.
    SetOrderName("", "5555-0000");
    form_->FormActivate();
    EXPECT_FALSE(ListShowing());
    for (const char* column :
         {"NOME", "FONE", "PACIENTE", "FONEPACIENTE", "TIPODOCUMENTO", "UFEMISSAODOCUMENTO"})
        EXPECT_EQ(Order(column), "") << column;
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// The shorter of two names that start alike is taken at once, without the list; its address
// lines are cut as the order screen shows them.
TEST_F(HealthUnitTest, ActivationWithOneUnitOfTheNameCopiesIt) {
    SetOrderName("POSTO VILA NOVA");
    form_->FormActivate();
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(Order("FONE"), "5555-0101");
    EXPECT_EQ(Order("ESTACAOCLIENTE"), "01");
    // CODIGOCLIENTE and ESTACAOCLIENTE come from the unit's CODIGO and ESTACAO.
    EXPECT_EQ(Order("CODIGOCLIENTE"), "1");
    EXPECT_EQ(Order("VENDEDOR"), "ANA");
    EXPECT_EQ(Order("NUMDOCUMENTO"), "2233445");
    EXPECT_EQ(Order("TIPODOCUMENTO"), "CNES");
    EXPECT_EQ(Order("ORGAOEXPEDIDOR"), "SMS");
    EXPECT_EQ(Order("UFEMISSAODOCUMENTO"), "SP");
    // The agreement comes only with a choice from the list.
    EXPECT_EQ(Order("CONVENIO"), "");
    EXPECT_EQ(form_->Values.Address1, "RUA DAS FLORES, 10");
    // Address2 joins the CEP, the complement cut to "SALA 2 DO BLOCO B,", the city cut to "SAO
    // JOSE DOS CAMPOS" and the state, with spaces between them.
    EXPECT_EQ(form_->Values.Address2, "12345-000  SALA 2 DO BLOCO B,  SAO JOSE DOS CAMPOS   SP");
    EXPECT_FALSE(form_->Values.ChosenFromList);
    EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsEdit);
    // The copied unit has already been written to the interface database, not only set in the
    // dataset.
    EXPECT_EQ(Count(kInterface,
                    "select count(*) from PEDIDOS where NPEDIDO = 5 and "
                    "CODIGOCLIENTE = 1 and FONE = '5555-0101'"),
              1);
}

// A typed name and the units expected in the list, written as ListedNames gives them.
struct ListCase {
    const char* typed;
    QStringList listed;
};

class HealthUnitListTest : public HealthUnitTest, public ::testing::WithParamInterface<ListCase> {};

// A name that is the start of several units' names opens the list; a name that matches nothing
// lists every health unit, and never a client of another kind.
TEST_P(HealthUnitListTest, AnInconclusiveNameOpensTheList) {
    SetOrderName(GetParam().typed);
    form_->FormActivate();
    EXPECT_TRUE(ListShowing());
    // No cancel button is set while the list is open; closing the list, whichever way, sets it to
    // FechPedidos, as the later tests check.
    EXPECT_EQ(form_->CancelButton(), nullptr);
    // Units of one name come in either order.
    QStringList listed = ListedNames();
    QStringList expected = GetParam().listed;
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    // Opening the list clears the order's telephone.
    EXPECT_EQ(Order("FONE"), "");
}

// "UBS C" matches both UBS CENTRO rows. "POSTO" matches the two VILA NOVA units but not POSTO VILA
// REAL, which is of type 1. "FARMACIA" matches nothing and so lists all six type-5 units.
INSTANTIATE_TEST_SUITE_P(
    Names, HealthUnitListTest,
    ::testing::Values(ListCase{"UBS C", {"UBS CENTRO/5555-0301", "UBS CENTRO/5555-0302"}},
                      ListCase{"POSTO",
                               {"POSTO VILA NOVA/5555-0101", "POSTO VILA NOVA II/5555-0202"}},
                      ListCase{"FARMACIA",
                               {"POSTO VILA NOVA/5555-0101", "POSTO VILA NOVA II/5555-0202",
                                "UBS CENTRO/5555-0301", "UBS CENTRO/5555-0302",
                                "UBS PARTICULAR/6666-0001", "UBS SEM CONVENIO/6666-0002"}}));

// The names are counted, not the rows: a name stored twice is one name, and the unit is
// copied without the list, as a name stored once is.
TEST_F(HealthUnitTest, ANameStoredTwiceIsCopiedWithoutTheList) {
    SetOrderName("UBS CENTRO");
    form_->FormActivate();
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(Order("NOME"), "UBS CENTRO");
    // Either telephone is accepted, since the two rows share the name.
    EXPECT_TRUE(Order("FONE") == "5555-0301" || Order("FONE") == "5555-0302")
        << Order("FONE").toStdString();
    EXPECT_FALSE(form_->Values.ChosenFromList);
}

TEST_F(HealthUnitTest, ChoosingAHomonymTakesThatOneAndClosesTheDialog) {
    SetOrderName("UBS C");
    form_->FormActivate();
    // The list is moved to the second UBS CENTRO row, and the enter button takes the row it stands
    // on.
    GoToUnit("5555-0302");
    form_->BotCliEnterClick();
    EXPECT_EQ(Order("FONE"), "5555-0302");
    EXPECT_EQ(Order("CODIGOCLIENTE"), "4");
    EXPECT_TRUE(form_->Values.ChosenFromList);
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(form_->CancelButton(), form_->FechPedidos);
    EXPECT_EQ(form_->result(), QDialog::Accepted);
    EXPECT_FALSE(dm_->CLIENTES.Active());
}

TEST_F(HealthUnitTest, LeavingTheListPutsBackTheNameOfTheField) {
    SetOrderName("POSTO VILA NOVA", "5555-0101");
    // Entering the field first keeps the name it held then, which is put back when the list is
    // left.
    form_->DBEdit9Enter();
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("NOME").SetAsString("UBS");
    form_->DBEdit9Exit();
    ASSERT_TRUE(ListShowing());
    // "UBS" starts four unit names.
    EXPECT_EQ(ListedNames().size(), 4);
    form_->BotCliEscClick();
    EXPECT_FALSE(ListShowing());
    EXPECT_FALSE(dm_->CLIENTES.Active());
    EXPECT_EQ(form_->CancelButton(), form_->FechPedidos);
    // The stored name is still the one held before the field was entered.
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS where NOME = 'POSTO VILA NOVA'"), 1);
}

// The list's keys, each on a fresh list.
TEST_F(HealthUnitTest, TheListAnswersItsKeys) {
    SetOrderName("UBS C");
    form_->FormActivate();
    // F1 opens the telephone search and disables the enter button until Escape closes the search.
    Press(form_->GradeClientes, Qt::Key_F1);
    EXPECT_FALSE(form_->PainelPesqFone->isHidden());
    EXPECT_FALSE(form_->BotCliEnter->isEnabled());
    Press(form_->EditFone, Qt::Key_Escape);
    EXPECT_TRUE(form_->PainelPesqFone->isHidden());
    EXPECT_TRUE(form_->BotCliEnter->isEnabled());

    // Insert opens the summary panel of a new client, and its cancel button closes the panel
    // again.
    Press(form_->GradeClientes, Qt::Key_Insert);
    EXPECT_FALSE(form_->PainelResumoCliente->isHidden());
    form_->BotCancCliClick();
    EXPECT_TRUE(form_->PainelResumoCliente->isHidden());

    Press(form_->GradeClientes, Qt::Key_Escape);
    EXPECT_FALSE(ListShowing());

    // Escape closed the list, so activating again opens a fresh one, and Return takes the row it
    // stands on.
    form_->FormActivate();
    Press(form_->GradeClientes, Qt::Key_Return);
    EXPECT_FALSE(ListShowing());
    EXPECT_EQ(Order("FONE"), "5555-0301");
}

TEST_F(HealthUnitTest, ANewUnitIsRegisteredAsAHealthUnitAndChosen) {
    SetOrderName("UBS NOVA ESPERANCA", "7777-0001");
    form_->FormActivate();
    ASSERT_TRUE(ListShowing());
    // The new row starts in insert, with the order's name and telephone and with ATENDENTE already
    // filled in from the order.
    form_->BotCliInsertClick();
    EXPECT_FALSE(form_->PainelResumoCliente->isHidden());
    EXPECT_FALSE(form_->GradeClientes->isEnabled());
    EXPECT_FALSE(form_->BotCliEnter->isEnabled());
    TClientDataSet& units = dm_->CLIENTES;
    EXPECT_EQ(units.State(), TDataSetState::dsInsert);
    EXPECT_EQ(units.FieldByName("NOME").AsString(), "UBS NOVA ESPERANCA");
    EXPECT_EQ(units.FieldByName("FONE").AsString(), "7777-0001");
    EXPECT_EQ(units.FieldByName("ATENDENTE").AsString(), "MARIA");
    units.FieldByName("ENDERECO").SetAsString("AV. BRASIL, 1");
    form_->BotOkCliClick();
    EXPECT_TRUE(form_->PainelResumoCliente->isHidden());
    EXPECT_TRUE(form_->GradeClientes->isEnabled());
    // Code 8 follows the seven seeded codes, and the type is set to 5 without the test giving it.
    EXPECT_EQ(Count(kCentral,
                    "select count(*) from CLIENTES where TIPO = 5 and CODIGO = 8 and "
                    "NOME = 'UBS NOVA ESPERANCA' and ENDERECO = 'AV. BRASIL, 1'"),
              1);
    EXPECT_EQ(Order("CODIGOCLIENTE"), "8");
    // A unit without a seller of its own leaves the order in the clerk's work area.
    EXPECT_EQ(Order("VENDEDOR"), "MARIA");
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS where VENDEDOR = 'MARIA'"), 1);
    EXPECT_TRUE(form_->Values.ChosenFromList);
    EXPECT_EQ(form_->Values.Address1, "AV. BRASIL, 1");
    EXPECT_EQ(form_->result(), QDialog::Accepted);
}

// The telephone of the unit chosen before is that unit's: a new unit typed over it starts
// without a telephone.
TEST_F(HealthUnitTest, ANewUnitDoesNotTakeThePhoneOfAnotherUnit) {
    SetOrderName("UBS NOVA ESPERANCA", "5555-0301");
    form_->FormActivate();
    ASSERT_TRUE(ListShowing());
    form_->BotCliInsertClick();
    EXPECT_EQ(dm_->CLIENTES.FieldByName("NOME").AsString(), "UBS NOVA ESPERANCA");
    // The order's telephone belongs to the existing UBS CENTRO, so the new unit is not given it.
    EXPECT_EQ(dm_->CLIENTES.FieldByName("FONE").AsString(), "");
    form_->BotCancCliClick();
}

TEST_F(HealthUnitTest, CancellingANewUnitRegistersNothing) {
    SetOrderName("UBS NOVA ESPERANCA");
    form_->FormActivate();
    form_->BotCliInsertClick();
    form_->BotCancCliClick();
    EXPECT_TRUE(form_->PainelResumoCliente->isHidden());
    EXPECT_TRUE(form_->BotCliInsert->isEnabled());
    EXPECT_TRUE(ListShowing());
    // All seven seeded clients remain, and no eighth is added.
    EXPECT_EQ(Count(kCentral, "select count(*) from CLIENTES"), 7);
}

// The telephone typed, the telephone of the row the list then stands on, and how many rows the
// list holds.
struct PhoneCase {
    const char* typed;
    const char* current;
    int listed;
};

class HealthUnitPhoneTest : public HealthUnitTest,
                            public ::testing::WithParamInterface<PhoneCase> {};

// The list holds the units whose telephone starts with the first four characters typed, and
// stands on the number itself or on the next one.
TEST_P(HealthUnitPhoneTest, ThePhoneSearchPositionsTheList) {
    SetOrderName("FARMACIA");
    form_->FormActivate();
    form_->BotCliF1Click();
    // The F1 button opens the search and makes the enter button the default.
    EXPECT_TRUE(form_->BotCliEnter->isDefault());
    form_->EditFone->setText(GetParam().typed);
    // Return runs the search, hides the panel, clears the typed text and enables F1 again.
    Press(form_->EditFone, Qt::Key_Return);
    EXPECT_TRUE(form_->PainelPesqFone->isHidden());
    EXPECT_EQ(form_->EditFone->text(), "");
    EXPECT_TRUE(form_->BotCliF1->isEnabled());
    EXPECT_EQ(dm_->CLIENTES.FieldByName("FONE").AsString(), GetParam().current);
    EXPECT_EQ(dm_->CLIENTES.RecordCount(), GetParam().listed);
}

// "5555-0250" keeps the four 5555 units and, with no exact match, stands on the next number,
// 5555-0301; "6666" keeps the two 6666 units and stands on the first of them.
INSTANTIATE_TEST_SUITE_P(Numbers, HealthUnitPhoneTest,
                         ::testing::Values(PhoneCase{"5555-0302", "5555-0302", 4},
                                           PhoneCase{"5555-0250", "5555-0301", 4},
                                           PhoneCase{"6666", "6666-0001", 2}));

TEST_F(HealthUnitTest, LeavingAnEmptyMandatoryNameAsksForIt) {
    // With the setting on, leaving an empty name prompts once.
    ChangeSettings([](SiteSettings& s) { s.MandatoryClientNamePhone = true; });
    SetOrderName("");
    form_->DBEdit9Exit();
    EXPECT_EQ(prompts_.texts(),
              QStringList{"Atenção: O campo \"Nome\" é de preenchimento obrigatório,\r"
                          "Favor preenchê-lo!"});
    // With the setting off, leaving the empty name adds no second prompt.
    ChangeSettings([](SiteSettings& s) { s.MandatoryClientNamePhone = false; });
    form_->DBEdit9Exit();
    EXPECT_EQ(prompts_.texts().size(), 1);
}

TEST_F(HealthUnitTest, ClosingWithoutANameClearsTheUnitFromTheOrder) {
    SetOrderName("", "5555-0101");
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("CONVENIO").SetAsString("PREFEITURA");
    dm2_->PEDIDOS.FieldByName("NUMDOCUMENTO").SetAsString("123");
    // Closing without a name clears the unit's fields and the payment form from the order but
    // keeps the patient's name, and the dialog is still accepted.
    form_->FechPedidosClick();
    for (const char* column :
         {"FONE", "CONVENIO", "NUMDOCUMENTO", "FORMAPAGAMENTO", "FONEPACIENTE"})
        EXPECT_EQ(Order(column), "") << column;
    EXPECT_EQ(Order("PACIENTE"), "JOSE DA SILVA");
    EXPECT_EQ(form_->result(), QDialog::Accepted);
}

}  // namespace
}  // namespace velkoran::testing
