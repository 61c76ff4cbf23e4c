/*
 * Builds the login panel's widgets on the given form and hands them back as a LoginPanel.
 * ConnectLoginPanel later wires its handlers to these same pointers through the form's login
 * member.
 */
#include "ui/form1/login_panel.h"

#include "ui/widget_builder.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran {

LoginPanel buildLoginPanel(QWidget* form) {
    LoginPanel p;
    p.PainelLogin = makePanel(form, QStringLiteral("PainelLogin"), {216, 173, 331, 130});
    makeLabel(p.PainelLogin, QStringLiteral("LabelNome"), QStringLiteral("Usuário:"),
              {16, 20, 60, 17});
    p.EditNome = makeEdit(p.PainelLogin, QStringLiteral("EditNome"), {80, 16, 233, 23});
    // The name field takes at most 100 characters.
    p.EditNome->setMaxLength(100);
    makeLabel(p.PainelLogin, QStringLiteral("LabelSenha"), QStringLiteral("Senha:"),
              {16, 52, 60, 17});
    p.EditSenhaU = makeEdit(p.PainelLogin, QStringLiteral("EditSenhaU"), {80, 48, 121, 23});
    p.EditSenhaU->setEchoMode(QLineEdit::Password);
    // The style sheet sets the masking character to code point 35, the "#" the header names, in
    // place of the platform's default dot.
    p.EditSenhaU->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    p.BotOkSenha = makeButton(p.PainelLogin, QStringLiteral("BotOkSenha"), QStringLiteral("OK"),
                              {80, 88, 97, 27});
    p.BotCancSenha = makeButton(p.PainelLogin, QStringLiteral("BotCancSenha"),
                                QStringLiteral("Cancela"), {192, 88, 97, 27});
    p.PainelLogin->hide();
    return p;
}

}  // namespace velkoran
