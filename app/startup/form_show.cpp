/*
 * Runs the main window's show handler and the remembered-user lookup. FormShow calls small private
 * steps in sequence inside one shared transaction per database, and commits only after the last
 * step. Several steps use settings that earlier steps have checked. OpenActivityLog also sets
 * UpperLoginName and UserAccess.
 */
#include "app/startup/form_show.h"

#include "app/startup/created_module.h"
#include "app/startup/delivery_date.h"
#include "app/startup/remembered_logon.h"
#include "app/startup/required_settings.h"
#include "app/startup/screen_values.h"
#include "app/startup/startup_files.h"
#include "data/modules/edit_unlock.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "data/rules/central_rules.h"
#include "data/rules/work_area_state.h"
#include "data/session/login_values.h"
#include "data/session/site_values.h"
#include "data/settings/site_settings.h"
#include "framework/shared_transaction.h"
#include "platform/clock.h"
#include "platform/delphi_strings.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/form1/tform1.h"
#include "ui/tcolor.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <array>

namespace velkoran {

namespace {

constexpr int kMostSurchargeRows = 10;
constexpr qsizetype kKeyWidth = 20;
constexpr qsizetype kAccessWidth = 50;
constexpr int kReentryRight = 7;

void ResetOrderScreenFlags() {
    OrderEditUnlocked = false;
    WorkArea().OrderChanged = false;
    WorkArea().HeaderChanged = false;
}

// Colours of the site from the colour table; those not read keep their defaults.
void ReadCustomColours() {
    // All six colour globals get their defaults first. If reading fails part-way, the colours not
    // yet read keep their defaults and the earlier ones keep the table's values.
    const std::array<int*, 6> colours = {&CustomColour01, &CustomColour02, &CustomColour03,
                                         &CustomColour04, &CustomColour05, &CustomColour06};
    const std::array<TColor, 6> defaults = {clGreen, clWhite, clYellow, clNavy, clBtnFace, clNavy};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        *colours[i] = defaults[i];
    }
    try {
        TClientDataSet& cores = Created(DM2).Cores;
        cores.Open();
        // Field names are COR plus the index counted from 1, padded to two digits: i = 0 reads
        // COR01 and i = 5 reads COR06.
        for (std::size_t i = 0; i < colours.size(); ++i) {
            *colours[i] =
                cores.FieldByName(QStringLiteral("COR%1").arg(i + 1, 2, 10, QLatin1Char('0')))
                    .AsInteger();
        }
        cores.Close();
    } catch (const std::exception&) {
        ShowMessage(QStringLiteral(
            "Não foi possível abrir a tabela de cores personalizadas. Serão usadas as cores "
            "padrão do sistema."));
        ShowMessage(
            QStringLiteral("Sugestão: Verifique o parâmetro \"IP DO SERVIDOR CENTRAL\" "
                           "no arquivo \"VELKORAN.INI\"."));
    }
}

void ReadSupervisorKey() {
    const QString path = ProgramFile(QStringLiteral("adic.txt"));
    QString line;
    // When CreateTextFileWhenMissing reports true, the first default line is used without reading
    // the file. Otherwise the file's first line is read, and it is empty when none can be read.
    if (CreateTextFileWhenMissing(path, DefaultAdicLines())) {
        line = DefaultAdicLines().first();
    } else {
        line = readFirstLine(path).value_or(QString());
    }
    SupervisorKeyNumber = StrToInt(line.left(kKeyWidth));
}

// The surcharge table of homeopathy holds ten rows at most; more are reported once.
void CheckSurchargeTable() {
    if (!Settings().UseHomeopathySurcharges) {
        return;
    }
    TClientDataSet& surcharges = Created(DM5).AcresHom;
    surcharges.Open();
    surcharges.First();
    // taken counts the rows already passed. With 10 rows, Eof is true after ten Next calls and the
    // loop ends silently. With 11 rows, taken reaches 10 before Eof, so the message is shown once
    // and the loop stops.
    for (int taken = 0; !surcharges.Eof(); ++taken) {
        if (taken == kMostSurchargeRows) {
            ShowMessage(QStringLiteral(
                "Erro: A tabela de acréscimos da homeopatia não poderia ter mais de 10 "
                "registros. Favor corrigir."));
            break;
        }
        surcharges.Next();
    }
    surcharges.Close();
}

void StoreDefaultDates() {
    TClientDataSet& defaults = Created(DM2).Padrao;
    defaults.Open();
    // An empty defaults table gets a row appended; otherwise the current row is edited.
    if (defaults.IsEmpty()) {
        defaults.Append();
    } else {
        defaults.Edit();
    }
    // DATAPEDIDO is always set to today. DATAENTREGA is written only when the rule's date differs
    // from the stored one; a null stored date reaches the rule as an invalid QDate.
    const QDate today = Today();
    defaults.FieldByName(QStringLiteral("DATAPEDIDO")).SetAsDateTime(today.startOfDay());
    TField& delivery = defaults.FieldByName(QStringLiteral("DATAENTREGA"));
    const QDate stored = delivery.IsNull() ? QDate() : delivery.AsDateTime().date();
    const QDate rule = DeliveryDateRule(today, Settings().DeliveryDaysAfterFriday.Value(),
                                        Settings().DeliveryDaysMonToThu.Value(), stored);
    if (rule != stored) {
        delivery.SetAsDateTime(rule.startOfDay());
    }
    defaults.Post();
    // The date is read back from the field after Post, so it is the stored value whether or not
    // the rule changed it.
    DefaultDeliveryDate = delivery.AsDateTime().date();
    SetWorkingDeliveryDate(DefaultDeliveryDate);
}

void ShowLoginPanel(TForm1& form) {
    form.order.PainelPedidos->hide();
    form.login.PainelLogin->setGeometry(216, 173, 331, 130);
    form.login.PainelLogin->show();
    if (form.login.EditNome->isEnabled() && form.login.EditNome->isVisible()) {
        form.login.EditNome->setFocus();
    }
    form.SetCancelButton(form.login.BotCancSenha);
}

void FillSellers(QComboBox& sellers) {
    TClientDataSet& table = Created(DM5).TabVend;
    table.Close();
    Created(DM5).SQLDS_TabVend.SetCommandText(
        QStringLiteral("select CODIGOVENDEDOR, VENDEDOR from TABVEND order by VENDEDOR"));
    table.Open();
    sellers.clear();
    for (table.First(); !table.Eof(); table.Next()) {
        sellers.addItem(table.FieldByName(QStringLiteral("VENDEDOR")).AsString());
    }
    table.Close();
    // The command is then set back to ordering by code, so later opens of the table read in code
    // order; only the list filled here is sorted by seller name.
    Created(DM5).SQLDS_TabVend.SetCommandText(
        QStringLiteral("select CODIGOVENDEDOR, VENDEDOR from TABVEND order by CODIGOVENDEDOR"));
    sellers.setCurrentIndex(sellers.count() > 0 ? 0 : -1);
}

}  // namespace

// A data module whose creation failed is handed to the shared transaction as nullptr. An exception
// from any step leaves startupTables uncommitted, and the later steps, the login panel among them,
// do not run.
void FormShow(TForm1& form) {
    // Every transaction start writes the database's header page to disk: the tables read
    // here share one transaction per database.
    TSharedTransaction startupTables({DM2 != nullptr ? &DM2->SQLConnection1 : nullptr,
                                      DM5 != nullptr ? &DM5->SQLConnection5 : nullptr});
    LoginName.clear();
    // DiagIni.txt is rewritten on every show, not only when it is missing.
    WriteTextFile(ProgramFile(QStringLiteral("DiagIni.txt")), DiagIniLines());
    ResetOrderScreenFlags();
    ReadCustomColours();
    ReadSupervisorKey();

    form.password->setGeometry(10, 75, 263, 63);
    form.DisableOrderButtons();
    form.DisableOrderFields();
    form.buttons.FechPedidos->setEnabled(true);
    // ObsConv.txt, like Textos.txt below, is in the work folder and is created only when missing;
    // an existing file is left alone.
    CreateTextFileWhenMissing(WorkFolderFile(QStringLiteral("ObsConv.txt")), DefaultObsConvLines());

    const SiteSettings& settings = Settings();
    CheckSurchargeTable();
    // The roll printout counts on a width in characters; a value that is none ends here.
    RequiredIntegerSetting("LAGURA DA REQUISICAO (QDE TRACOS)..............:",
                           settings.RequisitionWidth);
    RequiredIntegerSetting("QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....:",
                           settings.OrderSearchDays);
    form.search.SetSearchDays(OrderSearchDaysText(settings.OrderSearchDays));

    form.order.PainelPedidos->setGeometry(0, 0, 624, 443);
    form.order.PainelPedidos->setBackgroundRole(QPalette::Button);
    form.order.DBNavigator2->show();
    // Both delivery-day settings are checked before StoreDefaultDates, which passes their values
    // to the delivery-date rule.
    RequiredIntegerSetting("QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........:",
                           settings.DeliveryDaysAfterFriday);
    RequiredIntegerSetting("QDE DIAS PARA ENTREGA APOS SEG A QUI...........:",
                           settings.DeliveryDaysMonToThu);
    StoreDefaultDates();
    CreateTextFileWhenMissing(WorkFolderFile(QStringLiteral("Textos.txt")), DefaultTextosLines());

    // The access text returned here is dropped; only the effects on the LOG folder, UpperLoginName
    // and UserAccess remain.
    if (CheckRememberedLogon()) {
        OpenActivityLog();
    }
    ShowLoginPanel(form);
    FillSellers(*form.order.DBEdit18);
    startupTables.Commit();
}

QString OpenActivityLog() {
    // The LOG folder is made before the user check, so it exists even when no user is remembered.
    QDir().mkpath(ProgramFile(QStringLiteral("LOG")));
    if (CurrentUserName.isEmpty()) {
        return {};
    }
    TClientDataSet& users = Created(DM).Usuarios;
    users.Open();
    UpperLoginName = AnsiUpperCase(RememberedLoginName);
    QString access;
    if (users.Locate(QStringLiteral("USUARIO"), {CurrentUserName})) {
        // UserAccess keeps the found text, cut to 50 characters, even when the right is missing;
        // in that case only the returned value is empty.
        UserAccess = users.FieldByName(QStringLiteral("ACESSO")).AsString().left(kAccessWidth);
        if (AccessGranted(UserAccess, UpperLoginName, kReentryRight)) {
            access = UserAccess;
        }
    }
    users.Close();
    return access;
}

}  // namespace velkoran
