#include "ui/form1/order_close.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/close_order_click.h"
#include "ui/form1/exit_button.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"
#include "ui/search/small_panels.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

// The close shown on the main window: the short items in their panel, the wait panel with
// each step repainted as the close goes, and the open-order button focused once it is done.
CloseOrderEvents CloseShownOn(TForm1& form) {
    CloseOrderEvents events;
    events.ShortItemsCleared = [&form] { form.insufficientStock->HideLines(); };
    events.ShortItemsFound = [&form](const QStringList& lines) {
        form.insufficientStock->ShowLines(lines);
    };
    events.StockQueryAllowed = [&form](bool allowed) { form.buttons.BitBtn2->setEnabled(allowed); };
    events.StockReviewEnded = [&form] { form.stock.Painel_Estoque->hide(); };
    events.OpenOrderAvailable = [&form] { form.buttons.BotAddItem->setEnabled(true); };
    events.ClosingStarted = [&form](const QString& text) {
        form.closingWait.Label222->setText(text);
        form.closingWait.Label239->clear();
        form.closingWait.Painel_Aguarde_2->show();
        form.closingWait.Painel_Aguarde_2->raise();
        form.closingWait.Painel_Aguarde_2->repaint();
    };
    events.ClosingStep = [&form](const QString& step) {
        form.closingWait.Label239->setText(step);
        form.closingWait.Label239->repaint();
    };
    events.ClosingEnded = [&form](bool closed) {
        form.closingWait.Painel_Aguarde_2->hide();
        if (closed)
            GuardedFocus(form.buttons.BotAddItem);
    };
    return events;
}

// What the clerk is typing into a field of the order is the order's before it closes: the
// field is left while the order is still shown, so that its value is posted and what leaving
// it does (a look-up, a formatting) is done for this order, not for the empty screen after.
// The items grid posts the quantity being typed on its own.
void LeaveFieldBeingTyped(TForm1& form) {
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || !form.order.PainelPedidos->isAncestorOf(focused) ||
        form.order.DBGridItens->isAncestorOf(focused))
        return;
    form.buttons.BitBtn5->setFocus(Qt::OtherFocusReason);
}

}  // namespace

void ConnectOrderClose(TForm1& form) {
    QObject::connect(form.buttons.BitBtn5, &QPushButton::clicked, &form, [&form] {
        LeaveFieldBeingTyped(form);
        // The quantity still being typed counts: one below the smallest is shown with its
        // message and the cursor on it, and the order stays open.
        if (ShowItemBelowMinimum(form))
            return;
        CloseCurrentOrder(*DM, *DM2, CloseShownOn(form));
    });
}

}  // namespace velkoran
