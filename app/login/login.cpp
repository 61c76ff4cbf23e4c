/*
 * Takes a login from the panel's OK to the order screen. Login checks the typed name; CheckUser
 * then matches the scrambled name and password in the users table and checks the module right.
 * EnterOrderScreen swaps the panels, writes the logon files and calls SelectWorkArea.
 * SelectWorkArea queries the stations of CurrentUserName, and TakeStation, after any in-use
 * questions, sets CurrentStation and marks the row in use. The steps share the session globals
 * UpperLoginName, LoginName, UserAccess, CurrentUserName and CurrentStation, each set before a
 * later step reads it.
 */
#include "app/login/login.h"

#include "app/login/logon_files.h"
#include "app/login/order_screen_preparation.h"
#include "app/login/station_mark.h"
#include "app/scrambler/password_scrambler.h"
#include "app/startup/created_module.h"
#include "app/startup/startup_files.h"
#include "data/modules/tdm.h"
#include "data/rules/station_use.h"
#include "data/session/login_values.h"
#include "platform/clock.h"
#include "platform/date_time_format.h"
#include "platform/delphi_strings.h"
#include "platform/prompts.h"
#include "ui/form1/tform1.h"

#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <optional>

namespace velkoran {

namespace {

// Widths that typed and stored texts are cut to; a longer typed name is silently truncated, not
// refused.
constexpr qsizetype kUpperNameWidth = 100;
constexpr qsizetype kLoginNameWidth = 30;
constexpr qsizetype kAccessWidth = 50;
constexpr qsizetype kUserNameWidth = 60;
constexpr qsizetype kStationWidth = 2;
constexpr qsizetype kCaptionWidth = 159;
// The position of this module's right in the access text, passed to AccessGranted.
constexpr int kModuleRight = 3;

const QChar kQuote = QLatin1Char('"');
const QChar kCr = QLatin1Char('\r');

// Shown both for an unknown name and for a name without the module right, so the clerk cannot tell
// the two apart.
QString NotAuthorised(const QString& typedName) {
    return QStringLiteral("Usuário ") + typedName + QStringLiteral(" não autorizado");
}

QString Quoted(const QString& text) {
    return kQuote + text + kQuote;
}

QString NoStationMessage(const QString& user) {
    return QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário ") +
           Quoted(user) + QStringLiteral(". ") + kCr + kCr + QStringLiteral("Causas prováveis: ") +
           kCr + kCr + QStringLiteral("  1) Na tabela ") + Quoted(QStringLiteral("Estacoes.db")) +
           QStringLiteral(" não foi incluída uma estação para o usuário ") + Quoted(user) +
           QLatin1Char('.') + kCr +
           QStringLiteral(
               "     Obs: Criar também a área de trabalho física (pasta "
               "C:\\Velkoran\\InterfacXX) para este usuário.") +
           kCr + QStringLiteral("  --> Favor contactar o suporte técnico da ZUQ SISTEMAS <--");
}

QString NoWorkAreaNameMessage(const QString& user) {
    return QStringLiteral(
               "Correção necessária na tabela de estações: Não foi especificada a área de "
               "trabalho do usuário ") +
           Quoted(user) + QStringLiteral(". Favor corrigir antes de prosseguir.");
}

// The in-use mark is advisory: the user may leave, or confirm twice and share the station.
bool UseStationInUse() {
    // "Yes" on the first question means leaving the station alone, so the login gets no work area.
    if (MessageDlg(QStringLiteral("A área de trabalho deste usuário já encontra-se em uso no "
                                  "momento. Clique em \"Yes\" para fechar o programa ou em "
                                  "\"No\" para entrar assim mesmo."),
                   MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes) {
        return false;
    }
    // Only a second "Yes" shares the station; "No" here also gives up the login.
    return MessageDlg(QStringLiteral("Confirma que deseja usar esta área de trabalho mesmo com "
                                     "indicação de \"em uso no momento\"?"),
                      MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

// Works on the current record of the open stations query. An empty DATBASNAM is reported, yet the
// station is still taken and marked in use, and the empty name goes back to the caller.
QString TakeStation(TClientDataSet& stations) {
    const auto text = [&stations](const char* field) {
        return stations.FieldByName(QLatin1String(field)).AsString();
    };
    // A mark a killed run left behind would ask at every later start, and teach the clerk to
    // click the questions away.
    if (text("EMUSO") == QLatin1String("S") &&
        !StationMarkIsStale(Created(DM), text("ESTACAO").left(kStationWidth)) &&
        !UseStationInUse()) {
        return {};
    }
    // Set before the row is edited, so SelectWorkArea sees a taken station and holds it even when
    // the work area name is empty.
    CurrentStation = text("ESTACAO").left(kStationWidth);
    QString workArea = text("DATBASNAM");
    if (workArea.isEmpty()) {
        ShowMessage(NoWorkAreaNameMessage(CurrentUserName));
    }
    // The mark and the activity text, "Ultima atividade: " plus "dd/mm/yy hh:nn:ss", are written
    // in one edit and posted together. The date and time come from two separate clock reads.
    stations.Edit();
    stations.FieldByName(QStringLiteral("EMUSO")).SetAsString(QStringLiteral("S"));
    stations.FieldByName(QStringLiteral("ATCAIXA"))
        .SetAsString(QStringLiteral("Ultima atividade: ") +
                     FormatDateTime(QStringLiteral("dd/mm/yy"), Now()) + QLatin1Char(' ') +
                     FormatDateTime(QStringLiteral("hh:nn:ss"), Now()));
    stations.Post();
    return workArea;
}

// Checks the typed name, password and right against the open users table. Gives the user's
// scrambled name when the login may go on; otherwise the user was told why and the focus is
// on the field to correct.
std::optional<QString> CheckUser(TForm1& form, TClientDataSet& users) {
    QLineEdit& name = *form.login.EditNome;
    QLineEdit& password = *form.login.EditSenhaU;
    // The users table stores the upper-cased name in scrambled form, so the lookup is made on that
    // form and the typed name's case never matters.
    const QString scrambledName = CodificaSenha(AnsiUpperCase(name.text()));
    if (!users.Locate(QStringLiteral("USUARIO"), {scrambledName})) {
        ShowMessage(NotAuthorised(name.text()));
        name.setFocus();
        return std::nullopt;
    }
    // The password is also upper-cased before scrambling, so passwords are compared without regard
    // to case.
    if (users.FieldByName(QStringLiteral("SENHA")).AsString() !=
        CodificaSenha(AnsiUpperCase(password.text()))) {
        ShowMessage(QStringLiteral("Senha incorreta. Tente novamente."));
        password.setFocus();
        return std::nullopt;
    }
    // Read before the table is closed, since the record is gone afterwards.
    const QString storedName = users.FieldByName(QStringLiteral("USUARIO")).AsString();
    UserAccess = users.FieldByName(QStringLiteral("ACESSO")).AsString().left(kAccessWidth);
    users.Close();
    // Checked against the access text only after the table is closed; on refusal no field gets the
    // focus.
    if (!AccessGranted(UserAccess, UpperLoginName, kModuleRight)) {
        ShowMessage(NotAuthorised(name.text()));
        return std::nullopt;
    }
    return storedName;
}

void EnterOrderScreen(TForm1& form, const QString& scrambledName) {
    form.order.PainelPedidos->show();
    form.login.PainelLogin->hide();
    form.login.EditNome->clear();
    form.login.EditSenhaU->clear();
    WriteLogonFiles(scrambledName, UpperLoginName);
    // Without a work area the main window is closed.
    if (SelectWorkArea().isEmpty()) {
        form.close();
    }
    form.setWindowTitle(LoggedCaption(UpperLoginName, CurrentStation));
    PrepareOrderScreen(form);
    form.EnableOrderButtons();
    form.EnableOrderFields();
    form.SetCancelButton(nullptr);
}

}  // namespace

// The caption is cut to 159 characters.
QString LoggedCaption(const QString& upperLoginName, const QString& station) {
    return (QStringLiteral("  VELKORAN - Produtos Prontos  -  Usuário: ") + Quoted(upperLoginName) +
            QStringLiteral("   Estação: ") + station)
        .left(kCaptionWidth);
}

void Login(TForm1& form) {
    // The LOG folder of the program folder is created on every attempt, even one refused for an
    // empty name.
    QDir().mkpath(ProgramFile(QStringLiteral("LOG")));
    // An empty name is refused before the users table is opened.
    if (form.login.EditNome->text().isEmpty()) {
        ShowMessage(QStringLiteral("Não foi informado o Nome do Usuário."));
        form.login.EditNome->setFocus();
        return;
    }
    TClientDataSet& users = Created(DM).Usuarios;
    users.Open();
    // The upper-cased name is kept at 100 characters and the login name at its first 30.
    UpperLoginName = AnsiUpperCase(form.login.EditNome->text()).left(kUpperNameWidth);
    LoginName = UpperLoginName.left(kLoginNameWidth);
    if (const std::optional<QString> scrambledName = CheckUser(form, users)) {
        EnterOrderScreen(form, *scrambledName);
    }
    // Reached on every path after the table was opened, whether the login was accepted or refused.
    users.Close();
}

QString SelectWorkArea() {
    // Cleared first, so any path that takes no station leaves it empty and the hold below is
    // skipped.
    CurrentStation.clear();
    CurrentUserName = UpperLoginName.left(kUserNameWidth);
    TDM& dm = Created(DM);
    // The stations query is closed before its command text and parameter change.
    dm.Estacoes.Close();
    // The name is bound, not written into the statement, so that any name (D'ÁVILA) is
    // looked up as typed.
    dm.SQLDS_Estacoes.SetCommandText(QStringLiteral(
        "Select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, "
        "CAMINHOECF, CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, "
        "ROTULO6, USUARIO  from ESTACOES where upper(USUARIO) = :USUARIO"));
    // Both sides are upper-cased, the column in the statement and the bound value here, so the
    // match ignores case.
    dm.SQLDS_Estacoes.Params.SetValue(QStringLiteral("USUARIO"), AnsiUpperCase(CurrentUserName));
    dm.Estacoes.Open();
    QString workArea;
    if (dm.Estacoes.IsEmpty()) {
        ShowMessage(NoStationMessage(CurrentUserName));
    } else {
        // Only the record the query stands on after opening is considered, even when the user has
        // several stations.
        workArea = TakeStation(dm.Estacoes);
    }
    dm.Estacoes.Close();
    // The mark stays while any run holds the station, this one until it closes.
    if (!CurrentStation.isEmpty()) {
        // The hold comes first, because the mark is then named with this hold's attachment.
        HoldStation(dm, CurrentStation);
        NameRunOnStationMark(dm);
    }
    return workArea;
}

}  // namespace velkoran
