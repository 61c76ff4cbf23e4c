#include "ui/form1/order_state.h"

#include "data/modules/edit_unlock.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm4.h"
#include "data/rules/shown_order.h"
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
bool SearchTyping(TForm1& form) {
    return form.search.Showing() && form.search.PainelPesqPedido3()->EditNomePedido3->hasFocus();
}

// The focus goes to the button, or to the visible grid of the order search while it shows.
void MoveStateFocus(TForm1& form, QWidget* button) {
    if (SearchTyping(form))
        return;
    if (!form.search.Showing()) {
        GuardedFocus(button);
        return;
    }
    OrderSearchPanel3& search = *form.search.PainelPesqPedido3();
    if (search.GradePesqPedido3->isVisible()) {
        GuardedFocus(search.GradePesqPedido3);
    } else {
        GuardedFocus(search.GradePesqConv3);
    }
}

}  // namespace

void GuardedFocus(QWidget* target) {
    if (target != nullptr && target->isVisible() && target->isEnabled() &&
        target->focusPolicy() != Qt::NoFocus) {
        target->setFocus(Qt::OtherFocusReason);
    }
}

void ShowOpenOrderCount(TForm1& form) {
    form.order.LQdePed->setText(QStringLiteral("Qde Pedidos abertos: ") +
                                QString::number(OpenOrderCount(DM2->PEDIDOS)));
}

void ShowOrderState(TForm1& form) {
    TDM2& dm2 = *DM2;
    TClientDataSet& orders = dm2.PEDIDOS;
    const QString number = OrderNumberText(orders);
    if (!number.isEmpty())
        form.order.LabelNumPedido->setText(number);
    form.order.LabelNumPedido->setVisible(!number.isEmpty());
    form.order.Label23->setVisible(!number.isEmpty());
    if (BeginOrderShow(dm2))
        return;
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
    if (form.search.Showing() && form.search.PainelPesqPedido3()->GradePesqPedido3->hasFocus()) {
        form.search.DBGridItens3()->setGeometry(kFoundItemsGeometry);
        form.search.DBGridItens3()->setVisible(SearchFoundItems());
    }

    form.order.DBComboBox5->setEnabled(!OrderTypeLocked(orders));
    HoldShownOrderInEdit(orders);
    ShowOpenOrderCount(form);
}

}  // namespace velkoran
