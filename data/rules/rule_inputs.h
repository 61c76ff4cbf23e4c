#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace velkoran {

// What the order rules of the data modules read from the site settings, the login and the
// main window's start-up. Those values live above the data modules; the program installs a
// source that reads them, tests install their own.
struct RuleInputs {
    // Settings of "VELKORAN.INI".
    QString CentralServerAddress;       // IP DO SERVIDOR CENTRAL
    QString SharedFolderName;           // NOME DO COMPARTILHAMENTO DA PASTA VELKORAN
    QString SystemArea;                 // AREA DE ATUACAO DO SISTEMA
    QString MandatoryRequisitionPrint;  // IMPRESSAO OBRIGATORIA DA REQUISICAO
    QString DefaultLaboratory;          // LABORATORIO PADRAO
    QString DefaultAgreementName;       // NOME DO CONVENIO PADRAO
    QString DavEcfActive;               // DAV/ECF ATIVO
    QString ShowCashierFields;          // MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS
    QString FiscalPrinterChoice;        // ECF UTILIZADO
    QString UpdateDatesOnTypeChange;    // ATUALIZAR DATAS SE FOR ALTER. O TIPO DO PEDIDO
    // 100000 means no limit (LIMITE DA QUANTIDADE DIARIA DE FORMULAS).
    int DailyFormulaCapacity = 100000;
    int ScreenBackgroundColour = 0;  // COR DE FUNDO DAS TELAS
    int DeliveryDaysMonToThu = 0;    // QDE DIAS PARA ENTREGA APOS SEG A QUI, read at the first show
    QString OrderEditLock;           // BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO
    std::int32_t SupervisorKeyNumber = 0;  // from "adic.txt", read at the first show

    // The login.
    QString UpperLoginName;   // the typed name in upper case
    QString CurrentUserName;  // the seller name of the user's orders
    QString CurrentStation;   // the station of the work area, 2 characters
};

// Installs the source of the inputs; an empty source goes back to the defaults above.
void InstallRuleInputs(std::function<RuleInputs()> source);

// The inputs as they are now.
RuleInputs CurrentRuleInputs();

inline constexpr int kNoFormulaLimit = 100000;

}  // namespace velkoran
