/*
 * Drives the prescriber name field through the fixture's order screen. Entering the field saves
 * the name shown, each text change goes to the field's memory along with the orders dataset, and
 * leaving runs the lookup. The tests check when a change counts as typing. They check when leaving
 * opens the by-name dialog or writes the typed name to the order, and when Esc puts the name back.
 */
#include "tests/integration/prescriber/prescriber_fixture.h"

#include "data/rules/work_area_state.h"
#include "ui/prescriber/name_field.h"

using namespace velkoran;

namespace velkoran::testing {
namespace {

class NameFieldTest : public PrescriberTest {
  protected:
    // The clerk types in the name field, which hears every change of its text.
    void TypeInNameField(const QString& text) {
        screen_.name->setText(text);
        // The memory is told of each change along with the orders dataset. The third test shows
        // that the first change after moving to another order is not counted as typing.
        screen_.nameMemory.Changed(dm2_->PEDIDOS);
    }
    void Leave() {
        // The lookup is built fresh on each leave, so it reflects the screen and work area as they
        // are at that moment.
        PrescriberLookup lookup = Lookup();
        LeaveNameField(lookup);
    }
};

TEST_F(NameFieldTest, WithoutANumberOnlyTypingSinceEnteringRunsTheLookup) {
    // With the number field empty, the name alone decides whether leaving looks the prescriber up.
    screen_.crm->clear();
    EnterNameField(dm2_->PEDIDOS, screen_);
    EXPECT_EQ(screen_.savedName, "DR. CARLOS ALBERTO LIMA");
    Leave();
    EXPECT_TRUE(opened_.empty());

    EnterNameField(dm2_->PEDIDOS, screen_);
    TypeInNameField("DR. NINGUEM");
    EXPECT_TRUE(screen_.nameMemory.typed);
    Leave();
    // After the lookup runs, both flags are cleared, so a second leave without new typing would
    // open nothing.
    EXPECT_EQ(opened_, std::vector<PrescriberDialogKind>{PrescriberDialogKind::ByName});
    EXPECT_FALSE(screen_.nameMemory.typed);
    EXPECT_FALSE(screen_.nameMemory.entered);
}

TEST_F(NameFieldTest, WithANumberTheLookupWaitsForAChangedHeader) {
    screen_.crm->setText("5432");
    EnterNameField(dm2_->PEDIDOS, screen_);
    TypeInNameField("DRA. ANA PEREIRA");
    Leave();
    EXPECT_EQ(Order()[0], "DR. CARLOS ALBERTO LIMA");

    // Only once the header is marked changed does leaving write the typed name, the number and the
    // two fixed fields to the stored order.
    WorkArea().HeaderChanged = true;
    Leave();
    EXPECT_EQ(StoredOrder(), QStringList({"DRA. ANA PEREIRA", "5432", "CRM", "RJ"}));
}

TEST_F(NameFieldTest, AChangeThatComesWithAnotherOrderIsNotTyping) {
    EnterNameField(dm2_->PEDIDOS, screen_);
    dm2_->PEDIDOS.Next();  // 01.6 shows its prescriber
    TypeInNameField("DR. BRUNO SOUZA");
    EXPECT_FALSE(screen_.nameMemory.typed);
    TypeInNameField("DR. BRUNO");
    EXPECT_TRUE(screen_.nameMemory.typed);
}

TEST_F(NameFieldTest, EscPutsTheNameBackUnlessTheOrderIsPaid) {
    EnterNameField(dm2_->PEDIDOS, screen_);
    TypeInNameField("DR. OUTRO");
    EXPECT_TRUE(EscapeInNameField(dm2_->PEDIDOS, screen_));
    EXPECT_EQ(screen_.name->text(), "DR. CARLOS ALBERTO LIMA");
    EXPECT_FALSE(screen_.nameMemory.typed);

    dm2_->PEDIDOS.Next();  // 01.6, paid
    // The saved name is taken on entering, so the text is set first to the prescriber this order
    // shows.
    screen_.name->setText("DR. BRUNO SOUZA");
    EnterNameField(dm2_->PEDIDOS, screen_);
    TypeInNameField("DR. OUTRO");
    EXPECT_FALSE(EscapeInNameField(dm2_->PEDIDOS, screen_));
    EXPECT_EQ(screen_.name->text(), "DR. OUTRO");
    EXPECT_TRUE(screen_.nameMemory.typed);
}

}  // namespace
}  // namespace velkoran::testing
