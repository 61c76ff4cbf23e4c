#include "data/rules/new_order.h"
#include "tests/integration/prescriber/prescriber_fixture.h"

#include "data/rules/prescriber_choices.h"
#include "ui/prescriber/prescriber_dialog.h"

#include <QPushButton>

using namespace velkoran;

namespace velkoran::testing {
namespace {

using Kind = PrescriberDialogKind;

struct CrmCase {
    const char* typed;
    QStringList order;           // MEDICO, CRM, council, state after the lookup
    std::optional<Kind> dialog;  // what opened
    const char* positionedOn;    // MEDICOS.NOME when it opened
};

TEST_F(PrescriberTest, TheRegistrationNumberFindsOnePrescriberOrOpensTheList) {
    const CrmCase cases[] = {
        {"5432", {"DRA. ANA PEREIRA", "5432", "CRM", "RJ"}, std::nullopt, ""},
        // The 5-digit number reads the same rows as the 4-digit one and still finds its own.
        {"54321", {"DR. BRUNO SOUZA", "54321", "CRO", "MG"}, std::nullopt, ""},
        {"123456", {"DR. CARLOS ALBERTO LIMA", "123456", "CRM", "SP"}, std::nullopt, ""},
        // One prescriber registered under two specialities is still one prescriber.
        {"99999", {"DR. PAULO DIAS", "99999", "CRM", "BA"}, std::nullopt, ""},
        // Two names under one number: the list, on the first of them; the order keeps the
        // number typed and the prescriber it had.
        {"77777", {"DR. PAULO DIAS", "77777", "CRM", "BA"}, Kind::ByCrm, "DR. JOAO MENDES"},
        // Not registered: the whole list, near the number.
        {"54320", {"DR. PAULO DIAS", "54320", "CRM", "BA"}, Kind::ByCrm, "DR. BRUNO SOUZA"},
    };
    for (const CrmCase& each : cases) {
        SCOPED_TRACE(each.typed);
        opened_.clear();
        TypeCrm(each.typed);
        PrescriberLookup lookup = Lookup();
        LookupPrescriberByCRM(lookup);
        EXPECT_EQ(Order(), each.order);
        if (each.dialog) {
            ASSERT_EQ(opened_.size(), 1u);
            EXPECT_EQ(opened_[0], *each.dialog);
            EXPECT_EQ(openedOn_, each.positionedOn);
        } else {
            EXPECT_TRUE(opened_.empty());
            EXPECT_EQ(StoredOrder(), each.order);
            EXPECT_FALSE(dm_->MEDICOS.Active());
        }
    }
}

// The first order of an empty work area takes the prescriber before its first post too.
TEST_F(PrescriberTest, TheFirstOrderTakesThePrescriberBeforeItsFirstPost) {
    dm2_->PEDIDOS.Close();
    Reseed({"PEDIDOS"}, {});
    OpenWorkAreaOrders();
    AppendNewOrder(dm2_->PEDIDOS);
    dm2_->PEDIDOS.FieldByName("ESTACAO").SetAsString("01");
    dm2_->PEDIDOS.FieldByName("NPEDIDO").SetAsInteger(5);
    ASSERT_EQ(dm2_->PEDIDOS.State(), TDataSetState::dsInsert);
    TypeCrm("5432");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByCRM(lookup);
    const QStringList expected{"DRA. ANA PEREIRA", "5432", "CRM", "RJ"};
    EXPECT_EQ(Order(), expected);
    EXPECT_EQ(StoredOrder(), expected);
}

TEST_F(PrescriberTest, ASharedNumberIsSettledByChoosingInTheList) {
    onDialog_ = [this](TPrescriberDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), "FormCRM");
        EXPECT_EQ(dialog.windowTitle(), "Relação de Médicos");
        dm_->MEDICOS.Next();
        dialog.BotEnter->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    };
    TypeCrm("77777");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByCRM(lookup);
    const QStringList chosen{"DR. JOSE MENDES", "77777", "CRM", "PR"};
    EXPECT_EQ(Order(), chosen);
    EXPECT_EQ(StoredOrder(), chosen);
    EXPECT_EQ(screen_.name->text(), "DR. JOSE MENDES");
    EXPECT_EQ(screen_.state->currentText(), "PR");
    EXPECT_FALSE(dm_->MEDICOS.Active());
}

TEST_F(PrescriberTest, ClearingTheNumberTakesThePrescriberOffTheOrder) {
    TypeCrm("");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByCRM(lookup);
    EXPECT_EQ(StoredOrder(), QStringList({"", "", "", ""}));
    EXPECT_TRUE(opened_.empty());
}

struct NameCase {
    const char* crm;
    const char* name;
    QStringList order;
    bool dialog;
};

TEST_F(PrescriberTest, TheNameFindsOnePrescriberOrOpensTheList) {
    const NameCase cases[] = {
        {"", "DR. BRUNO SOUZA", {"DR. BRUNO SOUZA", "54321", "CRO", "MG"}, false},
        {"123", "DRA. ANA PEREIRA", {"DRA. ANA PEREIRA", "5432", "CRM", "RJ"}, false},
        // One name under two numbers: the list, whatever number was typed.
        {"22222", "DR. MARCOS NUNES", {"DR. MARCOS NUNES", "5432", "CRM", "RJ"}, true},
        // An unknown name with no number: the list.
        {"", "DR. NINGUEM", {"DR. NINGUEM", "5432", "CRM", "RJ"}, true},
        // An unknown name with a registered number: the number's prescriber.
        {"123456", "DR. C. A. LIMA", {"DR. CARLOS ALBERTO LIMA", "123456", "CRM", "SP"}, false},
        // An unknown name with an unknown number: the list.
        {"1234", "DR. FULANO", {"DR. FULANO", "123456", "CRM", "SP"}, true},
        // One prescriber under two specialities, found by its number.
        {"99999", "DR. PAULO DIAS", {"DR. PAULO DIAS", "99999", "CRM", "BA"}, false},
    };
    for (const NameCase& each : cases) {
        SCOPED_TRACE(each.name);
        opened_.clear();
        screen_.crm->setText(each.crm);
        TypeName(each.name);
        PrescriberLookup lookup = Lookup();
        LookupPrescriberByName(lookup);
        EXPECT_EQ(Order(), each.order);
        EXPECT_EQ(opened_.size(), each.dialog ? 1u : 0u);
        if (each.dialog) {
            EXPECT_EQ(opened_[0], Kind::ByName);
        } else {
            EXPECT_EQ(StoredOrder(), each.order);
        }
    }
}

TEST_F(PrescriberTest, ClearingTheNameTakesTheRegistrationOffTheOrder) {
    TypeName("");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByName(lookup);
    EXPECT_EQ(StoredOrder(), QStringList({"", "", "", ""}));
}

// The order came with the previous prescriber's council and state, and the combos show them.
TEST_F(PrescriberTest, ARegisterRowWithoutCouncilNeverTakesThePreviousOrdersCouncil) {
    TypeName("DRA. LUCIA REIS");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByName(lookup);
    EXPECT_EQ(StoredOrder(), QStringList({"DRA. LUCIA REIS", "88888", "", ""}));
    EXPECT_EQ(StoredCouncil("88888"), QStringList({"", ""}));
}

TEST_F(PrescriberTest, ARegisterRowWithoutCouncilIsCompletedWithTheClerksChoice) {
    TypeCrm("88888");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByCRM(lookup);
    EXPECT_EQ(Order(), QStringList({"DRA. LUCIA REIS", "88888", "", ""}));

    ChooseInCombo(screen_.council, "CRO");
    ChooseInCombo(screen_.state, "MG");
    TypeName("DRA. LUCIA REIS");
    LookupPrescriberByName(lookup);
    EXPECT_EQ(StoredOrder(), QStringList({"DRA. LUCIA REIS", "88888", "CRO", "MG"}));
    EXPECT_EQ(StoredCouncil("88888"), QStringList({"CRO", "MG"}));
}

TEST_F(PrescriberTest, AChoiceMadeForAnotherPrescriberDoesNotCompleteTheRow) {
    // Picked while the order still held the previous prescriber.
    ChooseInCombo(screen_.council, "CRO");
    TypeName("DRA. LUCIA REIS");
    PrescriberLookup lookup = Lookup();
    LookupPrescriberByName(lookup);
    EXPECT_EQ(StoredOrder(), QStringList({"DRA. LUCIA REIS", "88888", "", ""}));
    EXPECT_EQ(StoredCouncil("88888"), QStringList({"", ""}));
}

TEST_F(PrescriberTest, ACouncilWithoutNumberAndNameIsTakenOff) {
    screen_.crm->clear();
    screen_.name->clear();
    LeaveCouncilCombo(*dm2_, screen_, *screen_.council, "CRM");
    EXPECT_EQ(screen_.council->currentText(), "");
    EXPECT_EQ(screen_.state->currentText(), "");
    EXPECT_EQ(StoredOrder(), QStringList({"DR. CARLOS ALBERTO LIMA", "123456", "", ""}));

    // With a name present the council stays.
    screen_.Show("", "DR. BRUNO SOUZA", "CRO", "MG");
    LeaveCouncilCombo(*dm2_, screen_, *screen_.council, "CRO");
    EXPECT_EQ(screen_.council->currentText(), "CRO");
}

TEST(PrescriberChoices, CouncilsAndStatesAreTheDesignedLists) {
    EXPECT_EQ(DialogCouncilChoices(), QStringList({"CRM", "CRMV", "CRO"}));
    EXPECT_EQ(OrderCouncilChoices(), QStringList({"CRM", "CRMV", "CRO", "RMS", "OUTROS"}));
    const QStringList& states = CouncilStateChoices();
    EXPECT_EQ(states.size(), 27);
    QStringList sorted = states;
    sorted.sort();
    EXPECT_EQ(states, sorted);
    EXPECT_EQ(states.front(), "AC");
    EXPECT_EQ(states.back(), "TO");
    EXPECT_TRUE(states.contains("DF"));
}

}  // namespace
}  // namespace velkoran::testing
