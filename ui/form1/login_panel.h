#pragma once

class QFrame;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velkoran {

// The login panel: user name, password (shown as "#") and the buttons "OK" and "Cancela".
// It starts hidden; the show handler places and shows it.
struct LoginPanel {
    QFrame* PainelLogin = nullptr;
    QLineEdit* EditNome = nullptr;
    QLineEdit* EditSenhaU = nullptr;
    QPushButton* BotOkSenha = nullptr;
    QPushButton* BotCancSenha = nullptr;
};

LoginPanel buildLoginPanel(QWidget* form);

}  // namespace velkoran
