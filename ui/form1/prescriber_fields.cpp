#include "ui/form1/prescriber_fields.h"

#include "data/modules/tdm2.h"
#include "data/rules/work_area_state.h"
#include "framework/db_controls.h"
#include "ui/clerk_input.h"
#include "ui/focus_handlers.h"
#include "ui/form1/tform1.h"
#include "ui/prescriber/name_field.h"
#include "ui/prescriber/prescriber_dialog_opener.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

namespace velkoran {

namespace {

QString TextOf(const QWidget* control) {
    if (const auto* combo = qobject_cast<const QComboBox*>(control))
        return combo->currentText();
    return static_cast<const QLineEdit*>(control)->text();
}

// The next control of the tab order that can take the focus.
void FocusNext(QWidget* from) {
    for (QWidget* next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The header-editing state of the four editors: what the field held when it was entered.
struct HeaderEntry {
    QString value;
};

// Entering a guarded field: its value is kept, and it is coloured when the order may be
// edited (true). A closed order asks for the supervisor's code instead.
bool EnterField(TForm1& form, QWidget* control, HeaderEntry& entry) {
    entry.value = TextOf(control);
    if (!form.prescriberLookup || !form.OrderEditAllowed())
        return false;
    ColourEntered(control, true);
    return true;
}

// Leaving a guarded field: the window colour comes back, a changed value marks the order and
// its header as changed, and the field's action may run when the order may be edited (true).
bool LeaveField(TForm1& form, QWidget* control, const HeaderEntry& entry) {
    ColourEntered(control, false);
    if (!form.prescriberLookup)
        return false;
    if (TextOf(control) != entry.value) {
        WorkArea().OrderChanged = true;
        WorkArea().HeaderChanged = true;
    }
    return form.OrderEditAllowed();
}

// Enter in any of the four moves on; Esc in the name field gives the name back, unless the
// order is paid.
class PrescriberKeys : public QObject {
  public:
    explicit PrescriberKeys(TForm1& form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        const bool name = control == form_.order.DBEdit13;
        if (event->type() == QEvent::ShortcutOverride) {
            // The window's Esc goes to its cancel button when it has one; otherwise the name
            // field takes the key.
            if (name && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                !CancelButtonTakesEscape())
                event->accept();
            return QObject::eventFilter(watched, event);
        }
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (IsEnterKey(key)) {
            FocusNext(control);
            return true;
        }
        if (name && key == Qt::Key_Escape && form_.prescriberLookup)
            return EscapeInNameField(form_.prescriberLookup->dm2.PEDIDOS, form_.prescriber);
        return QObject::eventFilter(watched, event);
    }

  private:
    bool CancelButtonTakesEscape() const {
        const QAbstractButton* button = form_.CancelButton();
        return button != nullptr && button->isVisible() && button->isEnabled();
    }

    TForm1& form_;
};

}  // namespace

void ConnectPrescriberFields(TForm1& form) {
    OrderPanel& order = form.order;
    PrescriberScreen& screen = form.prescriber;
    screen.crm = order.DBEditPedCRM;
    screen.council = order.DBComboConselho;
    screen.state = order.DBComboUFConselho;
    screen.name = order.DBEdit13;
    auto entry = std::make_shared<HeaderEntry>();

    QLineEdit* crm = order.DBEditPedCRM;
    ConnectEnterExit(
        crm,
        [&form, crm, entry] {
            form.prescriber.crmOnEntry = crm->text();
            EnterField(form, crm, *entry);
        },
        [&form, crm, entry] {
            if (!LeaveField(form, crm, *entry))
                return;
            form.prescriber.focusNext = [crm] { FocusNext(crm); };
            LookupPrescriberByCRM(*form.prescriberLookup);
        });

    for (QComboBox* combo : {order.DBComboConselho, order.DBComboUFConselho}) {
        ConnectEnterExit(
            combo, [&form, combo, entry] { EnterField(form, combo, *entry); },
            [&form, combo, entry] {
                if (LeaveField(form, combo, *entry))
                    LeaveCouncilCombo(form.prescriberLookup->dm2, form.prescriber, *combo,
                                      entry->value);
            });
    }

    QLineEdit* name = order.DBEdit13;
    ConnectEnterExit(
        name,
        [&form, name, entry] {
            if (EnterField(form, name, *entry))
                EnterNameField(form.prescriberLookup->dm2.PEDIDOS, form.prescriber);
        },
        [&form, name, entry] {
            if (!LeaveField(form, name, *entry))
                return;
            form.prescriber.focusNext = [name] { FocusNext(name); };
            LeaveNameField(*form.prescriberLookup);
        });
    QObject::connect(name, &QLineEdit::textChanged, &form, [&form] {
        if (form.prescriberLookup)
            form.prescriber.nameMemory.Changed(form.prescriberLookup->dm2.PEDIDOS);
    });

    auto* keys = new PrescriberKeys(form);
    for (QWidget* control : std::initializer_list<QWidget*>{
             order.DBEditPedCRM, order.DBComboConselho, order.DBComboUFConselho, order.DBEdit13})
        control->installEventFilter(keys);
}

void BindPrescriberFields(TForm1& form, TDM& dm, TDM2& dm2) {
    OrderPanel& order = form.order;
    // Bound after the entry and exit handlers: an editor left writes its text into the order
    // before the exit handler reads the order.
    new TDBEditBinder(*order.DBEditPedCRM, dm2.DS_PEDIDOS, QStringLiteral("CRM"));
    new TDBComboBinder(*order.DBComboConselho, dm2.DS_PEDIDOS,
                       QStringLiteral("CONSELHOPROFISSIONAL"));
    new TDBComboBinder(*order.DBComboUFConselho, dm2.DS_PEDIDOS, QStringLiteral("UFCONSELHO"));
    new TDBEditBinder(*order.DBEdit13, dm2.DS_PEDIDOS, QStringLiteral("MEDICO"));
    form.prescriberLookup.emplace(PrescriberLookup{
        dm, dm2, form.prescriber, ModalPrescriberDialogs(dm, dm2, form.prescriber, &form)});
}

}  // namespace velkoran
