#include "ui/print/print_screen.h"

#include "data/modules/edit_unlock.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/sql_helpers.h"
#include "data/settings/site_settings.h"
#include "framework/columns.h"
#include "platform/prompts.h"
#include "ui/late_panels.h"
#include "ui/order_controls.h"
#include "ui/print/fao_import.h"
#include "ui/print/fao_panel.h"
#include "ui/print/order_print_source.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_preview_panel.h"
#include "ui/print/print_program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran {

namespace {

const QString kNoOrder =
    QStringLiteral("Primeiro crie um novo pedido, depois volte aqui e tente novamente.");

// With the DAV/ECF in use, only an order whose health unit has a name and a registration
// number may be printed.
bool ClientIdentified() {
    if (Settings().DavEcfActive != YesNo::Sim) {
        return true;
    }
    const TClientDataSet& order = DM2->PEDIDOS;
    QString registration;
    if (order.Active() && !order.IsEmpty()) {
        registration = HealthUnitCpf(order.FieldByName(QStringLiteral("NOME")).Value(),
                                     order.FieldByName(QStringLiteral("FONE")).Value())
                           .value_or(QString());
    }
    if (CurrentText(DM2->PEDIDOS, "NOME").isEmpty() || registration.isEmpty()) {
        ShowMessage(QStringLiteral(
            "Favor identificar o cliente corretamente (Nome e CPF/CNPJ são obrigatórios)"));
        return false;
    }
    return true;
}

bool OrderOpen() {
    if (CurrentText(DM2->PEDIDOS, "ESTACAO").left(2).isEmpty()) {
        ShowMessage(kNoOrder);
        return false;
    }
    return true;
}

bool OrderHasItems() {
    const TClientDataSet& items = DM2->ITENS;
    return items.Active() && !items.IsEmpty();
}

QString ShownOrder() {
    return CurrentText(DM2->PEDIDOS, "ESTACAO") + QLatin1Char('.') +
           CurrentText(DM2->PEDIDOS, "NPEDIDO");
}

// Why the FAO may not be written into the order shown; empty when it may. A closed order
// changes only after the supervisor's code, as its items and header do.
QString FaoRefusal() {
    if (OrderHasItems())
        return QStringLiteral("Já existem itens neste pedido");
    if (OrderClosed(DM2->PEDIDOS) && !OrderEditUnlocked)
        return QStringLiteral(
            "Este pedido já foi fechado. Para alterá-lo é necessária a senha "
            "do supervisor.");
    return {};
}

}  // namespace

PrintScreen::PrintScreen(QWidget* client, QPushButton* buildButton, QPushButton* importButton,
                         QPushButton* stockButton, QWidget* stockPanel, QWidget* next)
    : QObject(client),
      client_(client),
      next_(next),
      stockButton_(stockButton),
      stockPanel_(stockPanel) {
    setObjectName(QStringLiteral("PrintScreen"));
    connect(buildButton, &QPushButton::clicked, this, [this] { BotImprimeClick(); });
    connect(importButton, &QPushButton::clicked, this, [this] { ImprimirPedidoClick(); });
}

PrintPreviewPanel* PrintScreen::PainelImprime() {
    BuildPanels();
    return preview_;
}

FaoPanel* PrintScreen::Painel_FAO() {
    BuildPanels();
    return fao_;
}

void PrintScreen::BuildPanels() {
    if (preview_ != nullptr) {
        return;
    }
    preview_ = new PrintPreviewPanel(client_);
    fao_ = new FaoPanel(client_);
    PlaceAsBuiltBefore(next_, {preview_, fao_});
    connect(preview_->BotImprPedido, &QPushButton::clicked, this, [this] { BotImprPedidoClick(); });
    connect(preview_->BitBtn22, &QPushButton::clicked, this, [this] { BitBtn22Click(); });
    connect(fao_->BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(fao_->BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
}

void PrintScreen::PutStockAway() {
    stockButton_->setEnabled(true);
    DM->EstLote.Close();
    stockPanel_->hide();
}

// Nothing is shown or printed for an order without items: the table and the print file still
// hold the previous printout, perhaps of another order.
void PrintScreen::BotImprimeClick() {
    PutStockAway();
    if (!OrderOpen()) {
        return;
    }
    if (!OrderHasItems()) {
        ShowMessage(QStringLiteral("Este pedido não tem itens para imprimir."));
        return;
    }
    // Both printouts give the order's date, and the compounding order's validity is counted
    // from it: an order without one is not printed.
    if (CurrentText(DM2->PEDIDOS, "DATAPEDIDO").isEmpty()) {
        ShowMessage(
            QStringLiteral("Este pedido não tem data. Informe a data do pedido antes de "
                           "imprimi-lo."));
        return;
    }
    PainelImprime()->setGeometry(0, 0, 800, 560);
    PainelImprime()->BotImprPedido->hide();
    PainelImprime()->ShowLines(PrintLineTable());
    PainelImprime()->show();
    PainelImprime()->raise();
    // "Imprimir" only once this order's printout is in the print file.
    BuildOrderPrintout();
    PainelImprime()->ShowLines(PrintLines());
    PainelImprime()->BotImprPedido->show();
}

void PrintScreen::BotImprPedidoClick() {
    if (!ClientIdentified()) {
        return;
    }
    if (SendOrderToPrinter()) {
        PainelImprime()->hide();
    }
}

void PrintScreen::BitBtn22Click() {
    PainelImprime()->hide();
    TheOrderControls().EnableOrderFields();
}

void PrintScreen::ImprimirPedidoClick() {
    if (!ClientIdentified()) {
        return;
    }
    PutStockAway();
    if (!OrderOpen()) {
        return;
    }
    const QString type = CurrentText(DM2->PEDIDOS, "TIPOPEDIDO");
    if (type == QStringLiteral("Orçam") || type == QStringLiteral("Cancel")) {
        return;
    }
    if (const QString refusal = FaoRefusal(); !refusal.isEmpty()) {
        ShowMessage(refusal);
        return;
    }
    TDM& dm = *DM;
    dm.Formulas.Close();
    dm.SQLDS_Formulas.SetCommandText(QStringLiteral("Select ") +
                                     DesignedColumns("TDM", dm.SQLDS_Formulas) +
                                     QStringLiteral(" from FORMULAS where upper(FORMULA) = 'FAO'"));
    dm.Formulas.Open();
    if (dm.Formulas.IsEmpty()) {
        ShowMessage(QStringLiteral("Não encontrei os registros do FAO na tabela de Formulações") +
                    QLatin1Char('\r') + dm.SQLDS_Formulas.CommandText());
        return;
    }
    faoOrder_ = ShownOrder();
    if (BeforeImport) {
        BeforeImport();
    }
    Painel_FAO()->setGeometry(200, 74, 370, 280);
    Painel_FAO()->show();
    Painel_FAO()->raise();
    Painel_FAO()->CB_Escala->setFocus();
}

void PrintScreen::BitBtn4Click() {
    // Whatever the import gives, the screen is left as after an item typed in: the product
    // entry each appended item opened is closed and the order's controls are back.
    const auto leaveImport = [this] {
        Painel_FAO()->hide();
        if (AfterImport) {
            AfterImport();
        }
    };
    // The order is checked again as it is now: the import acts on the order the panel was
    // opened for, and only while it may still take the formula.
    QString refusal = ShownOrder() == faoOrder_
                          ? FaoRefusal()
                          : QStringLiteral("O FAO foi aberto para o pedido ") + faoOrder_ +
                                QStringLiteral(
                                    ", que não é mais o pedido mostrado. Nada foi "
                                    "importado.");
    if (!refusal.isEmpty()) {
        DM->Formulas.Close();
        leaveImport();
        ShowMessage(refusal);
        return;
    }
    bool complete = false;
    try {
        complete = ImportFormulaComponents(Painel_FAO()->Potencia1->text(),
                                           Painel_FAO()->Potencia2->text(),
                                           Painel_FAO()->CB_Escala->currentText());
    } catch (...) {
        leaveImport();
        throw;
    }
    leaveImport();
    if (!complete) {
        ShowMessage(QStringLiteral(
            "ATENÇÃO: Ocorreu uma falha no carregamento do FAO. Favor cancelar o pedido e corrigir "
            "a(s) falha(s) apresentada(s) antes de prosseguir."));
    }
}

void PrintScreen::BitBtn8Click() {
    DM->Formulas.Close();
    Painel_FAO()->hide();
    TheOrderControls().EnableOrderButtons();
    TheOrderControls().EnableOrderFields();
}

}  // namespace velkoran
