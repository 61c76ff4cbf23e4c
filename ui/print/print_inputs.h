#pragma once

#include <QString>
#include <functional>

namespace velkoran {

// What the printouts read from the site settings, the start-up and the login. Those values
// live above the screens; the program installs a source that reads them, tests install their
// own.
struct PrintInputs {
    // Settings of "VELKORAN.INI", as the loader keeps them (trimmed texts).
    QString CentralServerAddress;           // IP DO SERVIDOR CENTRAL
    QString SharedFolderName;               // NOME DO COMPARTILHAMENTO DA PASTA VELKORAN
    QString RequisitionModel;               // MODELO DA REQUISICAO
    QString RequisitionWidth;               // LAGURA DA REQUISICAO (QDE TRACOS)
    QString RequisitionLeftMargin;          // MARGEM ESQUERDA DA REQUISICAO
    QString FeedAfterRequisition;           // SALTO FINAL APOS IMPRESSAO DA REQUISICAO
    QString RequisitionCopies;              // REQUISICAO EM 1 OU 2 VIAS
    QString ShowDiscountOnRequisition;      // MOSTRAR DESCONTO NA REQUISICAO
    QString ShowAgreementOnRequisition;     // MOSTRAR CONVENIO NA REQUISICAO
    QString AgreementFieldText;             // TEXTO DO CAMPO DE CONVENIO
    QString ShowCashierFields;              // MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS
    QString IncludeOrderKindOnRequisition;  // INCLUIR TEXTO "PEDIDO" OU "ORCAM" NA REQUISICAO
    QString PrintOrdinanceHeader;           // IMPRIMIR NA REQ. CABECALHO PORTARIA 3492 ART.68
    QString SortPrescriptionBookByCode;     // ORDENAR LIVRO RECEIT. PELO COD. LIVRO
    QString RequisitionPrinterType;         // TIPO DE IMPRESSORA DA REQUISICAO
    QString DavEcfActive;                   // DAV/ECF ATIVO

    // The start-up: the company record and the order-number mask.
    QString CompanyName;
    QString CompanyCNPJ;
    bool UseOrderNumberMask = false;
    QString OrderNumberMask;

    // The login.
    QString CurrentUserName;
    QString CurrentStation;
};

// Installs the source of the inputs; an empty source goes back to empty inputs.
void InstallPrintInputs(std::function<PrintInputs()> source);

// The inputs as they are now.
PrintInputs CurrentPrintInputs();

}  // namespace velkoran
