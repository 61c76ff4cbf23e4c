/*
 * Ties the order screen's client header fields to DM2's order record and to the rules in
 * client_fields. The constructor adds the date panel's close button, binds the fields when the
 * data modules exist, and installs entry and exit handlers and a key filter. Entry handlers paint
 * the field and call EditAllowed, which may raise the code panel. Exit handlers commit the typed
 * text before looking the unit up, formatting the patient or checking the seller. Enter moves on
 * like Tab; SpeedButton1 opens the date panel, whose BitBtn3 writes the picked date.
 */
#include "ui/form1/client_header.h"

#include "data/modules/tdm2.h"
#include "data/rules/person_name.h"
#include "data/rules/work_area_state.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "framework/db_controls.h"
#include "ui/clerk_input.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/focus_handlers.h"
#include "ui/form1/client_fields.h"
#include "ui/form1/delivery_choice.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"
#include "ui/form3/tform3.h"
#include "ui/widget_builder.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran {

namespace {

// Length the responsible is cut to when it is remembered, restored or compared with the login
// name.
constexpr int kResponsibleWidth = 30;
const QColor kInfoBackground(0xFF, 0xFF, 0xE1);

void Paint(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

void PaintWindowColour(QWidget* control) {
    Paint(control, QApplication::palette().color(QPalette::Base));
}

// The next control of the window takes the focus, as Tab gives it.
void FocusNext(QWidget* from) {
    // A synthetic Tab lets Qt's own focus chain pick the next control, following the window's tab
    // order.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &tab);
}

bool OrderActive() {
    return DM2 != nullptr && DM2->PEDIDOS.Active();
}

TField& OrderColumn(const char* name) {
    return DM2->PEDIDOS.FieldByName(QLatin1String(name));
}

SellerFields SellerFieldsOf(TForm1& form) {
    return {form.productEntry.PainelPesqItem, form.productEntry.EditCodProd, form.order.DBEdit18,
            form.password};
}

void MarkHeaderChanged() {
    // DBEdit1Exit looks the unit up only while HeaderChanged is set.
    WorkArea().OrderChanged = true;
    WorkArea().HeaderChanged = true;
}

}  // namespace

ClientHeader::ClientHeader(TForm1& form) : QObject(&form), form_(form) {
    OrderDatePanel& date = form.orderDate;
    BitBtn1 = makeButton(date.Painel_Data_Pedido, QStringLiteral("BitBtn1"),
                         QStringLiteral("Fechar"), {172, 182, 81, 27});
    // A speed button: clicking it leaves the focus where it is.
    form.order.SpeedButton1->setFocusPolicy(Qt::NoFocus);
    // A typed responsible is the order's, not a new seller of the list.
    form.order.DBEdit18->setInsertPolicy(QComboBox::NoInsert);
    BindData();
    ConnectHandlers();
}

// Without the data modules (a window made before them) the fields stay unbound.
void ClientHeader::BindData() {
    if (DM2 == nullptr)
        return;
    OrderPanel& order = form_.order;
    TDataSource& source = DM2->DS_PEDIDOS;
    // Only the name and patient binders are kept, because their exit handlers flush them with
    // UpdateRecord.
    nameBinder_ = new TDBEditBinder(*order.DBEdit1, source, QStringLiteral("NOME"));
    new TDBEditBinder(*order.DBEdit2, source, QStringLiteral("MATRICULA"));
    patientBinder_ = new TDBEditBinder(*order.DBEdit3, source, QStringLiteral("PACIENTE"));
    new TDBEditBinder(*order.DBEdit4, source, QStringLiteral("FONEPACIENTE"));
    new TDBEditBinder(*order.DBEdit14, source, QStringLiteral("DATAPEDIDO"));
    new TDBComboBinder(*order.DBEdit18, source, QStringLiteral("RECEBIDOPOR"));
}

void ClientHeader::ConnectHandlers() {
    OrderPanel& order = form_.order;
    ConnectEnterExit(
        order.DBEdit1, [this] { DBEdit1Enter(); }, [this] { DBEdit1Exit(); });
    for (QLineEdit* edit : {order.DBEdit2, order.DBEdit3, order.DBEdit4}) {
        ConnectEnterExit(
            edit, [edit] { Paint(edit, kInfoBackground); },
            [this, edit] {
                PaintWindowColour(edit);
                // DBEdit3 shares the paint handlers of DBEdit2 and DBEdit4 and is the only one of
                // them that adds work on exit.
                if (edit == form_.order.DBEdit3)
                    DBEdit3Exit();
            });
    }
    ConnectEnterExit(
        order.DBEdit14, [this] { DBEdit14Enter(); }, [this] { DBEdit14Exit(); });
    ConnectEnterExit(
        order.DBEdit18, [this] { DBEdit18Enter(); }, [this] { DBEdit18Exit(); });
    // activated fires on a pick from the list, which the lock check must also cover.
    connect(order.DBEdit18, &QComboBox::activated, this, [this] { DBEdit18Click(); });
    // Label1 is watched for clicks, the fields for Enter, and DBEdit14 also for Esc.
    for (QWidget* control :
         std::initializer_list<QWidget*>{order.DBEdit1, order.DBEdit2, order.DBEdit3, order.DBEdit4,
                                         order.DBEdit14, order.DBEdit18, order.Label1})
        control->installEventFilter(this);
    connect(order.SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(form_.orderDate.BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

bool ClientHeader::EditAllowed() {
    // With no active order there is nothing to lock; otherwise the form's check may show the code
    // panel and answer false.
    return !OrderActive() || form_.OrderEditAllowed();
}

void ClientHeader::DBEdit1Enter() {
    // Recorded before the lock check, so DBEdit1Exit has a value to compare against even after a
    // refused entry.
    valueOnEntry_ = form_.order.DBEdit1->text();
    if (EditAllowed())
        Paint(form_.order.DBEdit1, kInfoBackground);
}

void ClientHeader::DBEdit1Exit() {
    QLineEdit* name = form_.order.DBEdit1;
    PaintWindowColour(name);
    // The look-up reads the order, which takes what was typed first.
    if (nameBinder_ != nullptr)
        nameBinder_->UpdateRecord();
    // A change marks the header even when editing is refused, because the mark comes before the
    // lock test.
    if (name->text() != valueOnEntry_)
        MarkHeaderChanged();
    // An unchanged name still leads to the look-up while HeaderChanged remains set from an earlier
    // change.
    if (!EditAllowed() || !WorkArea().HeaderChanged || !OrderActive())
        return;
    LookUpUnit();
}

void ClientHeader::LookUpUnit() {
    switch (LookupClientByNameOrPhone(form_.order.DBEdit1->text(), form_.order.DBEdit2->text())) {
        case ClientLookup::NameEmpty:
        case ClientLookup::TakenByName:
            // These outcomes re-enable the order's buttons and fields; a unit taken by telephone
            // leaves them as they are.
            form_.EnableOrderButtons();
            form_.EnableOrderFields();
            break;
        case ClientLookup::TakenByPhone:
            break;
        case ClientLookup::NeedsDialog:
            ShowHealthUnitDialog();
            break;
    }
}

void ClientHeader::ShowHealthUnitDialog() {
    if (Form3 != nullptr)
        Form3->ShowForOrder();
}

void ClientHeader::DBEdit3Exit() {
    if (patientBinder_ != nullptr)
        patientBinder_->UpdateRecord();
    // The patient is reformatted only on an active, non-empty order, and the order goes into edit
    // only when FormatPersonName changed something.
    if (!OrderActive() || DM2->PEDIDOS.IsEmpty())
        return;
    TField& patient = OrderColumn("PACIENTE");
    const QString formatted = FormatPersonName(patient.AsString());
    if (formatted == patient.AsString())
        return;
    DM2->PEDIDOS.Edit();
    patient.SetAsString(formatted);
}

void ClientHeader::DBEdit14Enter() {
    // Called only for its effect: on a locked order it shows the code panel.
    EditAllowed();
}

void ClientHeader::DBEdit14Exit() {
    if (!EditAllowed())
        return;
    OrderDateLeft(SellerFieldsOf(form_), Settings().MandatoryAttendant);
}

void ClientHeader::DBEdit18Enter() {
    QComboBox* responsible = form_.order.DBEdit18;
    // Taken before the lock check, so DBEdit18Exit can compare against it even after a refused
    // entry.
    savedResponsible_ = responsible->currentText().left(kResponsibleWidth);
    if (!EditAllowed())
        return;
    Paint(responsible, responsible->currentText().isEmpty() ? QColor(Qt::yellow) : kInfoBackground);
    responsibleOnEntry_ = responsible->currentText().left(kResponsibleWidth);
    if (OrderActive())
        DM2->PEDIDOS.Edit();
}

// The responsible is saved as the default and checked before the lock test: on a closed
// order, too, the next order takes the name typed last.
void ClientHeader::DBEdit18Exit() {
    QComboBox* responsible = form_.order.DBEdit18;
    PaintWindowColour(responsible);
    const QString text = responsible->currentText();
    // Until the field has been entered once, the optional is empty and the login name cut to 30
    // stands in, so an unchanged login name is not saved again.
    if (text != savedResponsible_.value_or(UpperLoginName.left(kResponsibleWidth)) &&
        DM2 != nullptr)
        SaveDefaultResponsible(text);
    if (Settings().MandatoryAttendant)
        CheckSellerName(SellerFieldsOf(form_));
    EditAllowed();
}

void ClientHeader::DBEdit18Click() {
    EditAllowed();
}

// A number is a seller's code, not a name: the name the field had on entry comes back.
void ClientHeader::ResponsibleEnterKey() {
    QComboBox* responsible = form_.order.DBEdit18;
    if (ResponsibleRefused(responsible->currentText()))
        responsible->setEditText(responsibleOnEntry_);
    else
        FocusNext(responsible);
}

void ClientHeader::SpeedButton1Click() {
    if (CalendarRefused())
        return;
    OrderDatePanel& date = form_.orderDate;
    // CalendarRefused has already made sure the order is open and dated 2000 or later.
    date.MonthCalendar1()->setSelectedDate(OrderColumn("DATAPEDIDO").AsDateTime().date());
    date.Painel_Data_Pedido->show();
    date.Painel_Data_Pedido->raise();
    GuardedFocus(date.BitBtn3);
}

void ClientHeader::BitBtn3Click() {
    OrderDatePanel& date = form_.orderDate;
    DM2->PEDIDOS.Edit();
    OrderColumn("DATAPEDIDO").SetAsDateTime(QDateTime(date.MonthCalendar1()->selectedDate(), {}));
    date.Painel_Data_Pedido->hide();
    // The picked day becomes the order date, and the responsible is enabled to be filled in next.
    form_.order.DBEdit18->setEnabled(true);
    GuardedFocus(form_.order.DBEdit18);
}

void ClientHeader::BitBtn1Click() {
    form_.orderDate.Painel_Data_Pedido->hide();
}

// Esc in the date field of an unpaid order is swallowed, so that it does not reach the
// window's cancel button.
bool ClientHeader::DateKey(QEvent* event) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Esc is taken, and only while the order is active with DATAPAGAMENTO empty; every other
    // key goes on.
    if (key->key() != Qt::Key_Escape || !OrderActive() ||
        !OrderColumn("DATAPAGAMENTO").AsString().isEmpty())
        return false;
    // Accepting the ShortcutOverride claims the key, so the window's Esc shortcut does not fire,
    // and the KeyPress that follows is stopped here as well.
    event->accept();
    return true;
}

bool ClientHeader::eventFilter(QObject* watched, QEvent* event) {
    OrderPanel& order = form_.order;
    if (watched == order.Label1) {
        if (event->type() == QEvent::MouseButtonRelease)
            GuardedFocus(order.DBEdit1);
        // Label1's events are never consumed; a release only moves the focus to DBEdit1.
        return false;
    }
    if (watched == order.DBEdit14 &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        DateKey(event))
        return true;
    if (!IsEnterPress(event))
        return false;
    // The responsible checks its text before moving on; the other fields go straight to the next
    // control.
    if (watched == order.DBEdit18)
        ResponsibleEnterKey();
    else
        FocusNext(static_cast<QWidget*>(watched));
    return true;
}

void ConnectClientFields(TForm1& form) {
    form.client = new ClientHeader(form);
    form.delivery = new DeliveryChoice(form.centralWidget());
}

}  // namespace velkoran
