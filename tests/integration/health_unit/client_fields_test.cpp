/*
 * Tests free helpers of the order screen's client fields against the seeded health-unit databases:
 * the lookup of a unit by name or telephone, the rule that refuses a responsible, when the
 * calendar may open, how the default responsible is saved, and when the missing-seller warning
 * shows. Each test reads its outcome from the work-area order, from the prompts the fixture
 * records, or from counts on the interface database.
 */
#include "tests/integration/health_unit/health_unit_fixture.h"

#include "ui/form1/client_fields.h"

#include <QComboBox>
#include <QLineEdit>

namespace velkoran::testing {
namespace {

using namespace schema;

// One lookup: the name and bedNumber passed, the expected outcome, and the order's name and
// telephone afterwards, where an empty telephone means none was copied.
struct LookupCase {
    const char* name;
    const char* bedNumber;
    ClientLookup outcome;
    const char* orderName;
    const char* orderPhone;
};

// The unit that sorts last is taken by its name too: it has no next unit to share it with.
TEST_F(HealthUnitTest, TheOrderScreensLookupTakesAConclusiveMatchOnly) {
    // POSTO VILA NOVA is taken even though POSTO VILA NOVA II starts with the same text. A name
    // two units share needs the dialog even when one unit's telephone is given. A unit's telephone
    // takes that unit under its own name. An unknown telephone, and a client of another type
    // (POSTO VILA REAL), lead to the dialog.
    const LookupCase cases[] = {
        {"POSTO VILA NOVA", "", ClientLookup::TakenByName, "POSTO VILA NOVA", "5555-0101"},
        {"UBS SEM CONVENIO", "", ClientLookup::TakenByName, "UBS SEM CONVENIO", "6666-0002"},
        {"UBS CENTRO", "5555-0301", ClientLookup::NeedsDialog, "UBS CENTRO", ""},
        {"HOSPITAL", "6666-0001", ClientLookup::TakenByPhone, "UBS PARTICULAR", "6666-0001"},
        {"HOSPITAL", "", ClientLookup::NeedsDialog, "HOSPITAL", ""},
        {"HOSPITAL", "6666-0003", ClientLookup::NeedsDialog, "HOSPITAL", ""},
        {"POSTO VILA REAL", "", ClientLookup::NeedsDialog, "POSTO VILA REAL", ""},
    };
    for (const LookupCase& c : cases) {
        SetOrderName(c.name);
        EXPECT_EQ(LookupClientByNameOrPhone(c.name, c.bedNumber), c.outcome) << c.name;
        EXPECT_EQ(Order("NOME"), c.orderName) << c.name;
        EXPECT_EQ(Order("FONE"), c.orderPhone) << c.name;
        // Only a conclusive match closes the client list and leaves the order in edit, holding the
        // copied values.
        if (c.outcome != ClientLookup::NeedsDialog) {
            EXPECT_FALSE(dm_->CLIENTES.Active()) << c.name;
            EXPECT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsEdit) << c.name;
        }
        // Dropping the edit lets the next case start from the order as it was last posted.
        dm2_->PEDIDOS.Cancel();
    }
}

TEST_F(HealthUnitTest, TheOrderScreensLookupOfNoNameClearsThePhone) {
    SetOrderName("", "5555-0101");
    EXPECT_EQ(LookupClientByNameOrPhone("", "5555-0101"), ClientLookup::NameEmpty);
    // The null telephone in the table shows that the lookup wrote the cleared telephone to the
    // database.
    EXPECT_EQ(Count(kInterface, "select count(*) from PEDIDOS where FONE is null"), 1);
}

TEST(ResponsibleRefused, RefusesNumbersBelowTheSmallestName) {
    // Whole numbers up to 99999 are refused, including a negative one and one with a leading
    // space; 100000, text with a letter, a name and the empty text are not.
    const std::pair<const char*, bool> cases[] = {
        {"MARIA", false}, {"", false},     {"123", true},     {" 42", true},
        {"-5", true},     {"99999", true}, {"100000", false}, {"12A", false},
    };
    for (const auto& [text, refused] : cases)
        EXPECT_EQ(ResponsibleRefused(text), refused) << text;
}

TEST_F(HealthUnitTest, TheCalendarOpensOnlyOverAnOrderWithADate) {
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("DATAPEDIDO").SetAsDateTime(QDateTime(QDate(2026, 6, 10), {}));
    EXPECT_FALSE(CalendarRefused());
    dm2_->PEDIDOS.FieldByName("DATAPEDIDO").Clear();
    EXPECT_TRUE(CalendarRefused());
    // An early date is refused just as a missing one is.
    dm2_->PEDIDOS.FieldByName("DATAPEDIDO").SetAsDateTime(QDateTime(QDate(1999, 12, 31), {}));
    EXPECT_TRUE(CalendarRefused());
    dm2_->PEDIDOS.Cancel();
    dm2_->PEDIDOS.Close();
    EXPECT_TRUE(CalendarRefused());
    // Each of the three refusals gave the same prompt, and the date that was accepted gave none.
    EXPECT_EQ(prompts_.texts(), QStringList(3, "Primeiro abra um novo pedido."));
}

TEST_F(HealthUnitTest, ATypedResponsibleBecomesTheDefaultForNewOrders) {
    // The second save replaces the first, so PADRAO keeps a single row holding the last name
    // saved.
    SaveDefaultResponsible("JOAO");
    SaveDefaultResponsible("ANA");
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO"), 1);
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where RECEBIDOPOR = 'ANA'"), 1);
}

// The warning shows once for each time the date field is left without a responsible, and
// never while the item search has the screen.
TEST_F(HealthUnitTest, LeavingTheDateWithoutAResponsibleWarnsOncePerExit) {
    // The window is shown so that hiding and showing its children gives them real visibility; the
    // visible item search is what silences the check at the end.
    QWidget window;
    QWidget itemSearch(&window);
    QLineEdit productCode(&itemSearch);
    QComboBox responsible(&window);
    responsible.setEditable(true);
    QWidget codePanel(&window);
    const SellerFields fields{&itemSearch, &productCode, &responsible, &codePanel};
    window.show();
    itemSearch.hide();
    codePanel.hide();
    const QString warning = "ATENÇÃO: O nome do vendedor não foi informado.";

    // With false as the second argument, leaving the date shows nothing.
    OrderDateLeft(fields, false);
    EXPECT_TRUE(prompts_.texts().isEmpty());
    OrderDateLeft(fields, true);
    EXPECT_EQ(prompts_.texts(), QStringList{warning});
    OrderDateLeft(fields, true);
    EXPECT_EQ(prompts_.texts(), QStringList(2, warning));
    // Once a responsible is typed, leaving the date no longer warns.
    responsible.setEditText("MARIA");
    OrderDateLeft(fields, true);
    EXPECT_EQ(prompts_.texts().size(), 2);
    responsible.setEditText("");
    itemSearch.show();
    // With the item search visible, an empty responsible gives no warning.
    CheckSellerName(fields);
    EXPECT_EQ(prompts_.texts().size(), 2);
}

}  // namespace
}  // namespace velkoran::testing
