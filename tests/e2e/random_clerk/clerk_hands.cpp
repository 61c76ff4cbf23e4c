/*
 * Drives the order screen of the program running in this process through QTest key clicks and
 * mouse clicks, as a clerk would. Do turns one ClerkAction into input through a private helper for
 * its kind and returns a ClerkStep of what it saw. That step holds the order shown before and
 * after, the focused header column, the prompts seen, whether a refusal panel is up, and whether
 * the data is at rest. ClerkPrompts gets the action's answers before any input, so questions the
 * program asks during the action are answered from them. After each key or click, Settle lets
 * events run until the program has done what the input started.
 */
#include "tests/e2e/random_clerk/clerk_hands.h"

#include "app/handle_exception.h"
#include "data/modules/tdm2.h"
#include "data/rules/edit_lock.h"
#include "data/rules/supervisor_code.h"
#include "data/session/site_values.h"
#include "tests/e2e/random_clerk/clerk_prompts.h"
#include "tests/e2e/random_clerk/clerk_vocabulary.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/tform1.h"
#include "ui/print/fao_panel.h"
#include "ui/search/order_search_panel.h"
#include "ui/search/small_panels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace velkoran::testing {

namespace {

using Kind = ClerkAction::Kind;

// How long a button shown pressed by its mnemonic may take to click.
constexpr qint64 kButtonDeadline = 2000;

// With no focused widget, keys go to the form itself so keyClick always has a target.
QWidget* Focus(TForm1& form) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr ? focus : &form;
}

bool CanClick(const QAbstractButton* button) {
    return button != nullptr && button->isVisible() && button->isEnabled();
}

// A missing, hidden or disabled button is skipped without a click, so the action quietly does
// nothing.
void Click(QAbstractButton* button) {
    if (!CanClick(button))
        return;
    QTest::mouseClick(button, Qt::LeftButton);
    ClerkHands::Settle();
}

void Press(TForm1& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focus(form), key, modifiers);
    ClerkHands::Settle();
}

}  // namespace

ClerkHands::ClerkHands(TForm1& form, ClerkPrompts& prompts, QDate today)
    : form_(form), prompts_(prompts), today_(today) {}

// Runs events for at least 20 ms. While any button shows pressed it keeps going, up to 2000 ms
// counted from the start, so a mnemonic's delayed click lands before the next action.
void ClerkHands::Settle() {
    QElapsedTimer clock;
    clock.start();
    // A button's mnemonic (Alt+F) shows the button pressed and clicks it when it comes up, a
    // tenth of a second later: the clerk sees the click happen before doing anything else.
    const auto buttonGoingDown = [] {
        for (QWidget* widget : QApplication::allWidgets()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget);
                button != nullptr && button->isDown())
                return true;
        }
        return false;
    };
    // Each processEvents call is capped at 5 ms, so elapsed time is checked often.
    while (clock.elapsed() < 20 || (buttonGoingDown() && clock.elapsed() < kButtonDeadline))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Reads the current record of PEDIDOS; -1 when the table is inactive or empty.
int ClerkHands::Shown() const {
    TClientDataSet& orders = DM2->PEDIDOS;
    if (!orders.Active() || orders.IsEmpty())
        return -1;
    return orders.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
}

// True only when an order is shown, the close button can be clicked and no modal dialog is up. It
// is read before the click, so closePressed tells whether the close could act.
bool ClerkHands::CloseCanAct() const {
    return Shown() >= 0 && CanClick(form_.buttons.BitBtn5) &&
           QApplication::activeModalWidget() == nullptr;
}

// Steps keep this order: give the keyboard back to the form, record the state before, hand the
// answers to the prompts, act, Settle, then record the state after.
ClerkStep ClerkHands::Do(const ClerkAction& action, int lastClosed) {
    // A dialog gone leaves the offscreen desktop's keyboard with it, where a window manager
    // gives it back to the main window: the clerk's keys go to the main window again.
    if (QApplication::activeModalWidget() == nullptr && QApplication::activeWindow() != &form_) {
        form_.activateWindow();
        Settle();
    }
    ClerkStep step;
    step.action = action;
    step.shownBefore = Shown();
    // focusedColumn is left at its default when no header field has the focus.
    for (const ClerkField& field : ClerkFields()) {
        if (QApplication::focusWidget() == form_.order.*field.widget)
            step.focusedColumn = field.column;
    }
    // Must come before any input, since a click or key may raise a question straight away.
    prompts_.StartAction(action.answers);
    switch (action.kind) {
        case Kind::OpenOrder:
            Click(form_.buttons.BotAddItem);
            break;
        case Kind::Scan:
            TypeAndEnter(kClerkProducts[std::size_t(action.what)]);
            break;
        case Kind::SearchWord:
            TypeAndEnter(kClerkWords[std::size_t(action.what)]);
            break;
        case Kind::Quantity:
            Quantity(action, step);
            break;
        case Kind::Key:
            Key(action, step);
            break;
        case Kind::Close:
            Close(step);
            break;
        case Kind::LockCode:
            LockCode(action, step);
            break;
        case Kind::SearchOrders:
            SearchOrders(action, lastClosed);
            break;
        case Kind::HeaderField:
            HeaderField(action, step);
            break;
        case Kind::OrderType:
            OrderType(action);
            break;
        case Kind::Navigate:
            Navigate(action);
            break;
        case Kind::FaoImport:
            Click(form_.buttons.ImprimirPedido);
            break;
        case Kind::FaoOk:
            FaoOk();
            break;
        // StartCopy, KillCopy, EndCopy and CopyOrder only record the state before and after.
        default:  // the station's copies are no actions at this screen
            break;
    }
    Settle();
    step.shownAfter = Shown();
    step.seen = prompts_.Seen();
    step.refusalPanelAfter =
        (form_.insufficientStock != nullptr && form_.insufficientStock->isVisible()) ||
        (form_.password != nullptr && form_.password->isVisible());
    const auto atRest = [](const TClientDataSet& data) {
        return data.State() != TDataSetState::dsEdit && data.State() != TDataSetState::dsInsert;
    };
    // A step counts as settled only when neither table is in edit or insert and the focus is not
    // in a line edit.
    step.settled = atRest(DM2->PEDIDOS) && atRest(DM2->ITENS) &&
                   !qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return step;
}

// Each character is its own key click with events run in between. Enter goes through Press, so it
// is followed by a Settle.
void ClerkHands::TypeAndEnter(const QString& text, bool enter) {
    for (const QChar c : text) {
        QTest::keyClick(Focus(form_), c.toLatin1());
        QCoreApplication::processEvents();
    }
    if (enter)
        Press(form_, Qt::Key_Return);
}

// Nothing is typed unless an order with items is shown and the grid can take the focus. The typed
// quantity is recorded only when the quantity column is selected and the order is not edit-locked,
// but the text is typed either way.
void ClerkHands::Quantity(const ClerkAction& action, ClerkStep& step) {
    QTableView* grid = form_.order.DBGridItens;
    TClientDataSet& items = DM2->ITENS;
    if (Shown() < 0 || !items.Active() || items.IsEmpty() || !grid->isVisible() ||
        !grid->isEnabled())
        return;
    // The clerk clicks the item's quantity.
    grid->setFocus();
    Settle();
    if (QApplication::focusWidget() != grid)
        return;
    SelectItemsColumn(form_, kItemQuantity);
    Settle();
    if (QApplication::focusWidget() == grid && SelectedItemsColumn(form_) == kItemQuantity &&
        !OrderEditLocked(DM2->PEDIDOS) && items.Active() && !items.IsEmpty())
        step.quantity = ClerkStep::TypedQuantity{
            Shown(), items.FieldByName(QStringLiteral("ORDEM")).AsInteger(),
            items.FieldByName(QStringLiteral("CODPROD")).AsString(),
            kClerkQuantities[std::size_t(action.what)]};
    TypeAndEnter(kClerkQuantities[std::size_t(action.what)], !action.halfTyped);
}

void ClerkHands::Key(const ClerkAction& action, ClerkStep& step) {
    const ClerkKey& key = ClerkKeys()[std::size_t(action.what)];
    // Only Alt+F counts as pressing close, and only when CloseCanAct holds before the key.
    step.closePressed = key.key == Qt::Key_F && key.modifiers == Qt::AltModifier && CloseCanAct();
    Press(form_, key.key, key.modifiers);
}

void ClerkHands::Close(ClerkStep& step) {
    step.closePressed = CloseCanAct();
    Click(form_.buttons.BitBtn5);
}

// Acts only when the password panel is up. The right code is the supervisor's code for today_; the
// wrong one is "9".
void ClerkHands::LockCode(const ClerkAction& action, ClerkStep& step) {
    if (form_.password == nullptr || !form_.password->isVisible())
        return;
    const bool right = action.what == 0;
    const QString code = right ? QString::number(SupervisorCodeOfDay(today_, SupervisorKeyNumber))
                               : QStringLiteral("9");
    // The order is read before typing, because a right code can change what is shown. codeGivenFor
    // is set only for the right code with an order shown.
    const int shown = Shown();
    form_.password->Edit1->setFocus();
    TypeAndEnter(code);
    if (right && shown >= 0)
        step.codeGivenFor = shown;
}

void ClerkHands::SearchOrders(const ClerkAction& action, int lastClosed) {
    Click(form_.buttons.BitBtn7);
    if (!form_.search.Showing())
        return;
    OrderSearchPanel3& panel = *form_.search.PainelPesqPedido3();
    if (action.what == 0) {
        Press(form_, Qt::Key_Escape);
        return;
    }
    // The order's code is the station's and the number ("017"); the clerk also tries the
    // number alone.
    const QString code = action.what == 1   ? QStringLiteral("017")
                         : action.what == 2 ? QStringLiteral("01") + QString::number(lastClosed)
                                            : QStringLiteral("9");
    panel.EditCodPedido3->setFocus();
    panel.EditCodPedido3->clear();
    TypeAndEnter(code);
    // When the search left the focus in the result grid, a second Enter brings the order back. Esc
    // then closes the panel if it is still open.
    if (panel.isVisible() && QApplication::focusWidget() == panel.GradePesqPedido3)
        Press(form_, Qt::Key_Return);
    if (panel.isVisible())
        Press(form_, Qt::Key_Escape);
}

void ClerkHands::HeaderField(const ClerkAction& action, ClerkStep& step) {
    const ClerkField& field = ClerkFields()[std::size_t(action.what)];
    QLineEdit* edit = form_.order.*field.widget;
    if (!edit->isVisible() || !edit->isEnabled())
        return;
    QTest::mouseClick(edit, Qt::LeftButton);
    Settle();
    if (QApplication::focusWidget() != edit)
        return;
    // Selecting everything first makes the typed text replace the field's contents.
    edit->selectAll();
    const QString text = kClerkTexts[std::size_t(action.text)];
    const int shown = Shown();
    // Enter is held back so the field's text can be checked first. A TypedField is recorded only
    // when the text stands exactly as typed and no prompt was seen.
    TypeAndEnter(text, false);
    if (shown >= 0 && edit->text() == text && prompts_.Seen().isEmpty())
        step.field = ClerkStep::TypedField{shown, field.column, text};
    if (!action.halfTyped)
        Press(form_, Qt::Key_Return);
}

void ClerkHands::OrderType(const ClerkAction& action) {
    QComboBox* combo = form_.order.DBComboBox5;
    if (!combo->isVisible() || !combo->isEnabled())
        return;
    QTest::mouseClick(combo, Qt::LeftButton);
    Settle();
    // The list closes with the clerk's choice.
    combo->hidePopup();
    // A type missing from the list, or the focus not on the combo, leaves the action without a
    // choice.
    const int index = combo->findText(kClerkTypes[std::size_t(action.what)]);
    if (index < 0 || QApplication::focusWidget() != combo)
        return;
    // The choice is signalled here, not by an event: what the program's handlers raise goes
    // where the event loop's handler would send it.
    try {
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    } catch (...) {
        HandleException(std::current_exception());
    }
    Settle();
}

void ClerkHands::Navigate(const ClerkAction& action) {
    // The navigator button is looked up by object name. A name with no match gives null, which
    // Click ignores.
    Click(form_.order.DBNavigator2->findChild<QAbstractButton*>(
        ClerkNavigatorButtons()[std::size_t(action.what)]));
}

void ClerkHands::FaoOk() {
    // Clicks OK only while a FAO panel exists and is visible.
    if (auto* panel = form_.findChild<FaoPanel*>(); panel != nullptr && panel->isVisible())
        Click(panel->BitBtn4);
}

}  // namespace velkoran::testing
