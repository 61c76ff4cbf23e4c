#include "ui/form1/order_state.h"

#include "data/modules/edit_unlock.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm4.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_state.h"
#include "framework/columns.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

const QRect kFoundItemsGeometry{11, 448, 766, 107};

// While the clerk types a name into the order search, the search keeps the focus.
bool SearchTyping(const TForm1& form) {
    return form.search.PainelPesqPedido3->isVisible() && form.search.EditNomePedido3->hasFocus();
}

// The focus goes to the button, or to the visible grid of the order search while it shows.
void MoveStateFocus(TForm1& form, QWidget* button) {
    if (SearchTyping(form))
        return;
    if (!form.search.PainelPesqPedido3->isVisible()) {
        GuardedFocus(button);
    } else if (form.search.GradePesqPedido3->isVisible()) {
        GuardedFocus(form.search.GradePesqPedido3);
    } else {
        GuardedFocus(form.search.GradePesqConv3);
    }
}

// Puts the orders back on the order the clerk was refused to leave; true when it did.
bool ReturnToUnprintedOrder(TClientDataSet& orders) {
    WorkAreaState& state = WorkArea();
    if (!state.UnprintedRefusal)
        return false;
    // The return scrolls again, and the state of the order shown then is this routine's next
    // run, with the refusal cleared by the scroll.
    orders.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {state.WarnedStation, state.WarnedOrder});
    return true;
}

}  // namespace

void GuardedFocus(QWidget* target) {
    if (target != nullptr && target->isVisible() && target->isEnabled() &&
        target->focusPolicy() != Qt::NoFocus) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

void ShowOpenOrderCount(TForm1& form) {
    const TClientDataSet& orders = DM2->PEDIDOS;
    // The order being entered is open too, before its first post.
    const int open = !orders.Active() ? 0
                                      : orders.RecordCount() +
                                            (orders.State() == TDataSetState::dsInsert ? 1 : 0);
    form.order.LQdePed->setText(QStringLiteral("Qde Pedidos abertos: ") + QString::number(open));
}

void ShowOrderState(TForm1& form, bool preSaleLocksType) {
    TDM2& dm2 = *DM2;
    TClientDataSet& orders = dm2.PEDIDOS;
    const QString station = Column(orders, "ESTACAO").AsString();
    const QString number = Column(orders, "NPEDIDO").AsString();
    const bool numbered = !station.isEmpty() && !number.isEmpty();
    if (numbered)
        form.order.LabelNumPedido->setText(station + QStringLiteral(".") + number);
    form.order.LabelNumPedido->setVisible(numbered);
    form.order.Label23->setVisible(numbered);
    WorkArea().OrderChanged = false;

    if (ReturnToUnprintedOrder(orders))
        return;
    dm2.UnprintedWarningShown = false;
    // Another order shows: the address lines of the unit the dialog took last are not its own.
    if (Form3 != nullptr) {
        Form3->Values.Address1.clear();
        Form3->Values.Address2.clear();
    }

    // The focus this routine moves itself leaves guarded fields of a closed order; those moves
    // must not ask for the supervisor's code. The order shown starts locked: a supervisor's
    // unlock of the order shown before ends here.
    OrderEditUnlocked = true;
    MoveStateFocus(form, form.buttons.BitBtn5);
    OrderEditUnlocked = false;
    if (DM4 != nullptr)
        DM4->CliEsp.Close();
    form.EnableOrderButtons();
    form.password->hide();
    MoveStateFocus(form, form.buttons.BitBtn7);
    form.password->hide();
    OrderEditUnlocked = true;
    MoveStateFocus(form, form.buttons.FechPedidos);
    OrderEditUnlocked = false;
    if (form.search.PainelPesqPedido3->isVisible() && form.search.GradePesqPedido3->hasFocus()) {
        const bool found = DM != nullptr && DM->ITENS.Active() && !DM->ITENS.IsEmpty();
        form.search.DBGridItens3->setGeometry(kFoundItemsGeometry);
        form.search.DBGridItens3->setVisible(found);
    }

    const bool preSale = Column(orders, "NPED").AsInteger() != 0;
    form.order.DBComboBox5->setEnabled(!(preSale && preSaleLocksType));

    // Edit on an empty work area would start an order of its own.
    if (!orders.IsEmpty())
        IgnoringErrors([&orders] { orders.Edit(); });
    ShowOpenOrderCount(form);
}

}  // namespace velkoran
