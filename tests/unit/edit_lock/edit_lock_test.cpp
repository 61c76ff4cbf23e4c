/*
 * Checks the rule that locks editing of a printed order and the supervisor code that lifts the
 * lock. It covers the conditions of OrderEditLocked, the daily code built from day and month plus
 * a key, the reading of a typed code, and the TPainelSenha panel that asks for the code. The panel
 * fixture fixes the clock, installs scripted prompts, sets the lock setting and the key 1234, and
 * resets SupervisorKeyNumber and OrderEditUnlocked afterwards, so an unlock can't carry into the
 * next test. OrderEditAllowed reads the current order and shows the panel when a code is needed.
 */
#include <gtest/gtest.h>

#include "data/modules/edit_unlock.h"
#include "data/rules/edit_lock.h"
#include "data/rules/supervisor_code.h"
#include "data/session/site_values.h"
#include "framework/client_dataset.h"
#include "framework/field.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"
#include "tests/support/settings_change.h"
#include "tests/support/widget_application.h"
#include "ui/edit_lock/password_panel.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <limits>

namespace velkoran {
namespace {

TEST(EditLock, FourConditionsTogetherLock) {
    struct Case {
        const char* setting;
        const char* vetf;
        const char* type;
        bool unlocked;
        bool locked;
    };
    // The order locks only when all of these hold: a setting other than Nao bloquear, even an
    // empty one; a two-character VETF ending in 1; a type that is not Orçam; and no earlier
    // unlock. Each unlocked case breaks one of them.
    const Case cases[] = {
        {"Bloquear", "01", "Pedido", false, true},
        {"Bloquear completamente", "11", "Repos", false, true},
        {"", "01", "Pedido", false, true},  // any value but the one that turns it off
        {"Nao bloquear", "01", "Pedido", false, false},
        {"Bloquear", "01", "Orçam", false, false},
        {"Bloquear", "1", "Pedido", false, false},
        {"Bloquear", "", "Pedido", false, false},
        {"Bloquear", "00", "Pedido", false, false},
        {"Bloquear", "10", "Pedido", false, false},
        {"Bloquear", "01", "Pedido", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrderEditLocked(QString::fromUtf8(c.setting), QString::fromUtf8(c.vetf),
                                  QString::fromUtf8(c.type), c.unlocked),
                  c.locked)
            << c.setting << " / " << c.vetf << " / " << c.type << " / " << c.unlocked;
    }
}

TEST(SupervisorCode, DayAndMonthPlusTheKeyWithoutWrapping) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        QDate day;
        std::int32_t key;
        std::int64_t code;
    };
    // The code is day times 100 plus month, plus the key, held in 64 bits so an extreme key can't
    // wrap. For example, 31/12 with INT32_MAX gives 3112 + 2147483647 = 2147486759, and 09/03 with
    // INT32_MIN gives 903 - 2147483648 = -2147482745.
    const Case cases[] = {
        {{2026, 12, 5}, 1234, 512 + 1234},   {{2026, 1, 31}, 0, 3101},
        {{2027, 2, 28}, 9876, 2802 + 9876},  {{2026, 12, 31}, kMax, 2147486759LL},
        {{2026, 3, 9}, kMin, -2147482745LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SupervisorCodeOfDay(c.day, c.key), c.code)
            << c.day.toString().toStdString() << " " << c.key;
        // Because the clock is fixed at 23:59 of the case's day, SupervisorCodeAccepted checks
        // against that day's code. One more than the code is refused.
        const FixedClock clock({c.day, QTime(23, 59)});
        const ScopedClock scoped(clock);
        EXPECT_TRUE(SupervisorCodeAccepted(QString::number(c.code), c.key));
        EXPECT_FALSE(SupervisorCodeAccepted(QString::number(c.code + 1), c.key));
    }
}

TEST(SupervisorCode, TextThatIsNotAWholeNumberCountsAsZero) {
    // Only text that is a whole decimal integer and fits is read. Letters, a decimal point, empty
    // text and a value too large all give 0, which is then compared like any other code.
    EXPECT_EQ(TypedSupervisorCode(QStringLiteral("1746")), 1746);
    EXPECT_EQ(TypedSupervisorCode(QStringLiteral("-12")), -12);
    EXPECT_EQ(TypedSupervisorCode(QStringLiteral("17a6")), 0);
    EXPECT_EQ(TypedSupervisorCode(QStringLiteral("17.5")), 0);
    EXPECT_EQ(TypedSupervisorCode(QString()), 0);
    EXPECT_EQ(TypedSupervisorCode(QStringLiteral("99999999999999999999")), 0);
}

// The panel over a work area with one closed order, on 05/12 with the key 1234 (code 1746).
class PasswordPanel : public ::testing::Test {
  protected:
    PasswordPanel() : clock_(QDateTime(QDate(2026, 12, 5), QTime(10, 0))), scopedClock_(clock_) {
        // The orders dataset has only VETF and TIPOPEDIDO, the two fields the lock reads, and a
        // locked order (01, Pedido) as its current record. The hooks only record their names, so
        // tests can check the order in which the panel calls them.
        ChangeSettings([](SiteSettings& s) { s.LockOrderAfterPrint = QStringLiteral("Bloquear"); });
        SupervisorKeyNumber = 1234;
        OrderEditUnlocked = false;
        orders.AddField({"VETF", TFieldType::ftString, 10});
        orders.AddField({"TIPOPEDIDO", TFieldType::ftString, 10});
        orders.CreateDataSet();
        AddOrder("01", "Pedido");
        panel = std::make_unique<TPainelSenha>(
            &form, PasswordPanelHooks{[this] { calls << QStringLiteral("disable"); },
                                      [this] { calls << QStringLiteral("enable"); },
                                      [this] { calls << QStringLiteral("BitBtn2"); }});
    }

    ~PasswordPanel() override {
        // Restores the shared settings and globals, so the next test starts locked and with no
        // key.
        UseSettings({});
        SupervisorKeyNumber = 0;
        OrderEditUnlocked = false;
    }

    void AddOrder(const char* vetf, const char* type) {
        orders.Append();
        orders.FieldByName(QStringLiteral("VETF")).SetAsString(QString::fromUtf8(vetf));
        orders.FieldByName(QStringLiteral("TIPOPEDIDO")).SetAsString(QString::fromUtf8(type));
        orders.Post();
    }

    void Type(const QString& code) {
        // Return submits whatever was typed.
        QTest::keyClicks(panel->Edit1, code);
        QTest::keyClick(panel->Edit1, Qt::Key_Return);
    }

    // Members are built in declaration order: the application before any widget, clock_ before
    // scopedClock_ that uses it, and prompts before scopedPrompts.
    QApplication& app_ = testing::WidgetApplication();
    FixedClock clock_;
    ScopedClock scopedClock_;
    ScriptedPrompts prompts;
    ScopedPrompts scopedPrompts{prompts};
    TClientDataSet orders{"PEDIDOS"};
    QWidget form;
    std::unique_ptr<TPainelSenha> panel;
    QStringList calls;
};

TEST_F(PasswordPanel, WrongCodeIsRefusedAndTheNextGuardedFieldAsksAgain) {
    EXPECT_FALSE(OrderEditAllowed(*panel, orders));
    EXPECT_FALSE(panel->isHidden());

    QFocusEvent focusIn(QEvent::FocusIn);
    // The field gets focus before typing, as it would when the user enters it.
    QApplication::sendEvent(panel->Edit1, &focusIn);
    QTest::keyClicks(panel->Edit1, QStringLiteral("17a6"));
    // The edit masks each typed character with #.
    EXPECT_EQ(panel->Edit1->displayText(), QStringLiteral("####"));
    QTest::keyClick(panel->Edit1, Qt::Key_Return);

    // 17a6 reads as 0, so it is refused with the Senha incorreta prompt. The panel then hides,
    // clears the edit and calls the disable, enable and BitBtn2 hooks in that order.
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Senha incorreta")});
    EXPECT_FALSE(OrderEditUnlocked);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(panel->Edit1->text().isEmpty());
    EXPECT_EQ(calls, (QStringList{"disable", "enable", "BitBtn2"}));

    // The refusal leaves the lock in place, so the next check shows the panel again.
    EXPECT_FALSE(OrderEditAllowed(*panel, orders));
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(PasswordPanel, CorrectCodeUnlocksEveryOrderUntilAnOrderIsClosed) {
    EXPECT_FALSE(OrderEditAllowed(*panel, orders));
    // 1746 is this day's code: 512 + 1234.
    Type(QStringLiteral("1746"));
    EXPECT_TRUE(prompts.texts().isEmpty());
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(OrderEditAllowed(*panel, orders));

    // Once unlocked, every order is allowed without the panel, including one added afterwards.
    AddOrder(" 1", "Repos");
    EXPECT_TRUE(OrderEditAllowed(*panel, orders));
    EXPECT_TRUE(panel->isHidden());

    // Ending the unlock makes the current order, VETF " 1" of type Repos, lock again.
    EndSupervisorUnlock();
    EXPECT_FALSE(OrderEditAllowed(*panel, orders));
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(PasswordPanel, WrongCodeTakesBackAnEarlierUnlock) {
    // Setting the global directly acts as an earlier unlock.
    OrderEditUnlocked = true;
    panel->AskForCode();
    // 1745 is one below the code, so the earlier unlock is withdrawn.
    Type(QStringLiteral("1745"));
    EXPECT_FALSE(OrderEditUnlocked);
    EXPECT_FALSE(OrderEditAllowed(*panel, orders));
}

TEST_F(PasswordPanel, OpenOrdersAndQuotationsNeedNoCode) {
    // VETF 00 doesn't lock, and an Orçam order doesn't either, so the panel stays hidden.
    AddOrder("00", "Pedido");
    EXPECT_TRUE(OrderEditAllowed(*panel, orders));
    AddOrder("01", "Orçam");
    EXPECT_TRUE(OrderEditAllowed(*panel, orders));
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(PasswordPanel, ChaveShowsTheKeyNumber) {
    // The Chave action shows SupervisorKeyNumber through a prompt.
    panel->Chave1->trigger();
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("1234")});
}

}  // namespace
}  // namespace velkoran
