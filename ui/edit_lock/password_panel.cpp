/*
 * Builds the supervisor's code panel over the order screen and runs its check. The constructor
 * lays out the label, the masked Edit1 and a context menu with Chave, and leaves the panel hidden.
 * AskForCode shows it. Focus entering Edit1 runs the host's DisableOrderButtons hook through
 * eventFilter. Enter there runs CheckCode, which sets OrderEditUnlocked, clears the code,
 * re-enables the buttons, hides the panel and hands the focus to BitBtn2. OrderEditAllowed is what
 * the guarded handlers call.
 */
#include "ui/edit_lock/password_panel.h"

#include "data/modules/edit_unlock.h"
#include "data/rules/edit_lock.h"
#include "data/rules/supervisor_code.h"
#include "data/session/site_values.h"
#include "platform/delphi_strings.h"
#include "platform/prompts.h"
#include "ui/clerk_input.h"
#include "ui/widget_builder.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>

namespace velkoran {

namespace {

// Each typed character of the code shows as "#".
class HashMaskStyle : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Hooks are optional: an empty std::function is skipped, because calling it would throw
// bad_function_call.
void Run(const std::function<void()>& hook) {
    if (hook)
        hook();
}

}  // namespace

TPainelSenha::TPainelSenha(QWidget* form, PasswordPanelHooks hooks)
    : QFrame(form), hooks_(std::move(hooks)) {
    setObjectName(QStringLiteral("PainelSenha"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    // It lies over the order's fields, which must not show through.
    setAutoFillBackground(true);
    setGeometry(10, 75, 263, 63);
    makeLabel(this, QStringLiteral("LabelSenhaSupervisor"), QStringLiteral("Código do supervisor:"),
              {8, 8, 247, 17});
    Edit1 = makeEdit(this, QStringLiteral("Edit1"), {8, 30, 120, 23});
    // Parented to the panel so it is deleted with it, since QWidget::setStyle does not take
    // ownership of the style.
    auto* mask = new HashMaskStyle;
    mask->setParent(this);
    Edit1->setStyle(mask);
    Edit1->setEchoMode(QLineEdit::Password);
    // The panel watches Edit1's events itself instead of subclassing QLineEdit; focus-in and Enter
    // are handled in eventFilter.
    Edit1->installEventFilter(this);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Chave1 = PopupMenu3->addAction(QStringLiteral("Chave"));
    Chave1->setObjectName(QStringLiteral("Chave1"));
    connect(Chave1, &QAction::triggered, this, [this] { Chave1Click(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(mapToGlobal(at)); });
    hide();
}

void TPainelSenha::AskForCode() {
    show();
    raise();
    Edit1->setFocus();
}

void TPainelSenha::CheckCode() {
    if (SupervisorCodeAccepted(Edit1->text(), SupervisorKeyNumber)) {
        OrderEditUnlocked = true;
    } else {
        ShowMessage(QStringLiteral("Senha incorreta"));
        OrderEditUnlocked = false;
    }
    Edit1->clear();
    Run(hooks_.EnableOrderButtons);
    // Hidden before FocusBitBtn2 runs, so the hook's focus move comes last and is not undone by Qt
    // moving the focus off the hidden Edit1.
    hide();
    Run(hooks_.FocusBitBtn2);
}

void TPainelSenha::Chave1Click() {
    ShowMessage(IntToStr(SupervisorKeyNumber));
}

bool TPainelSenha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1) {
        if (event->type() == QEvent::FocusIn) {
            Run(hooks_.DisableOrderButtons);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (IsEnterKey(key)) {
                CheckCode();
                // Returning true stops this Enter here, so neither Edit1 nor its window sees it.
                return true;
            }
        }
    }
    return QFrame::eventFilter(watched, event);
}

bool OrderEditAllowed(TPainelSenha& panel, const TClientDataSet& orders) {
    if (!OrderEditLocked(orders))
        return true;
    // The answer is false at once: the code is asked for without waiting, and the caller skips its
    // action instead of waiting for CheckCode.
    panel.AskForCode();
    return false;
}

}  // namespace velkoran
