#include "ui/form1/login_panel_handlers.h"

#include "platform/delphi_strings.h"
#include "ui/clerk_input.h"
#include "ui/form1/tform1.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran {

namespace {

// A focus change caused by a popup or by another window (a message box) is not leaving the
// field.
bool IsLeaving(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) {
        return false;
    }
    return FocusMovedByClerk(event);
}

class LoginPanelKeys : public QObject {
  public:
    LoginPanelKeys(TForm1& form) : QObject(&form), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const LoginPanel& panel = form_.login;
        if (watched == panel.EditNome && IsEnterPress(event)) {
            // The window moves to the next control in tab order, as Tab does.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(panel.EditNome, &tab);
            return true;
        }
        if (watched == panel.EditNome && IsLeaving(event)) {
            panel.EditNome->setText(AnsiUpperCase(panel.EditNome->text()));
        }
        if (watched == panel.EditSenhaU && IsEnterPress(event)) {
            panel.BotOkSenha->click();
            return true;
        }
        return false;
    }

  private:
    TForm1& form_;
};

}  // namespace

void ConnectLoginPanel(TForm1& form, std::function<void()> login) {
    auto* keys = new LoginPanelKeys(form);
    form.login.EditNome->installEventFilter(keys);
    form.login.EditSenhaU->installEventFilter(keys);
    QObject::connect(form.login.BotOkSenha, &QPushButton::clicked, &form, std::move(login));
    QObject::connect(form.login.BotCancSenha, &QPushButton::clicked, &form, [&form] {
        form.login.PainelLogin->hide();
        form.close();
    });
}

}  // namespace velkoran
