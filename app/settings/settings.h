#pragma once

#include <QString>

// The site settings of "VELKORAN.INI" (see settings_loader.h). Each text setting holds at
// most 30 characters unless its comment says otherwise, starts empty and stays empty when
// its label is missing from the file. The file label of each setting follows its name.
// Settings that no code here reads are held by the settings table only.

namespace velkoran {

extern QString CentralServerAddress;           // IP DO SERVIDOR CENTRAL
extern QString BackupServerAddress;            // IP DO BACKUP DO BD LOCAL (BKPPED)
extern QString SharedFolderName;               // NOME DO COMPARTILHAMENTO DA PASTA VELKORAN
extern QString SystemArea;                     // AREA DE ATUACAO DO SISTEMA (15 characters)
extern int ScreenBackgroundColour;             // COR DE FUNDO DAS TELAS (integer)
extern QString RequisitionModel;               // MODELO DA REQUISICAO
extern QString MandatoryAttendant;             // ATENDENTE OBRIGATORIO
extern QString ShowDiscountOnRequisition;      // MOSTRAR DESCONTO NA REQUISICAO
extern QString RequisitionWidth;               // LAGURA DA REQUISICAO (QDE TRACOS)
extern QString ShowAgreementOnRequisition;     // MOSTRAR CONVENIO NA REQUISICAO
extern QString FeedAfterRequisition;           // SALTO FINAL APOS IMPRESSAO DA REQUISICAO
extern QString RequisitionLeftMargin;          // MARGEM ESQUERDA DA REQUISICAO
extern QString FormatClientName;               // FORMATA NOME DO CLIENTE
extern QString ShowAddressOnRequisition;       // MOSTRAR ENDERECO NA REQUISICAO
extern QString RequisitionCopies;              // REQUISICAO EM 1 OU 2 VIAS
extern QString IncludeNoteOnRequisition;       // INCLUIR OBSERVACAO NA REQUISICAO
extern QString DeliveryDaysAfterFridayText;    // QDE DIAS PARA ENTREGA APOS SEXTA FEIRA
extern QString DeliveryDaysMonToThuText;       // QDE DIAS PARA ENTREGA APOS SEG A QUI
extern QString LockOrderAfterPrint;            // BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO
extern QString MandatoryRequisitionPrint;      // IMPRESSAO OBRIGATORIA DA REQUISICAO
extern QString PrintOrdinanceHeader;           // IMPRIMIR NA REQ. CABECALHO PORTARIA 3492 ART.68
extern QString UpdateDatesOnTypeChange;        // ATUALIZAR DATAS SE FOR ALTER. O TIPO DO PEDIDO
extern QString ShowCashierFields;              // MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS
extern QString AgreementFieldText;             // TEXTO DO CAMPO DE CONVENIO
extern QString DefaultLaboratory;              // LABORATORIO PADRAO
extern QString DefaultAgreementName;           // NOME DO CONVENIO PADRAO
extern QString MandatoryDeliveryRoute;         // OBRIGA ESPECIFICAR ROTA NAS ENTREGAS EM DOMIC.
extern QString AutoLogoffMinutesText;          // TEMPO PARA LOGOFF AUTOMATICO
extern QString UseHomeopathySurcharges;        // UTILIZAR TABELA DE ACRESCIMOS DA HOMEOPATIA
extern QString IncludeOrderKindOnRequisition;  // INCLUIR TEXTO "PEDIDO" OU "ORCAM" NA REQUISICAO
extern QString OrderNumberMaskText;            // MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO
extern QString FiscalPrinterChoice;            // ECF UTILIZADO
extern QString MandatoryClientNamePhone;       // OBRIGATORIO NOME/TELEFONE DO CLIENTE NO PEDIDO
extern QString DavEcfActive;                   // DAV/ECF ATIVO
extern QString DailyFormulaCapacityText;       // LIMITE DA QUANTIDADE DIARIA DE FORMULAS
extern QString SortPrescriptionBookByCode;     // ORDENAR LIVRO RECEIT. PELO COD. LIVRO
extern QString OrderSearchDays;                // QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS
extern QString RequisitionPrinterType;         // TIPO DE IMPRESSORA DA REQUISICAO

// PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE (integer), minimum days between two orders
// of one patient; the flag tells whether the file had the label (15 days when it had not).
extern int PatientRevisitDays;
extern bool PatientRevisitDaysFound;

}  // namespace velkoran
