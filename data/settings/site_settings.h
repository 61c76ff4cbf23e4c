#pragma once

#include <QString>

#include <optional>

namespace velkoran {

// A setting answered "Sim" or "Nao". Anything else, an empty or missing line included, is
// neither; the settings that tell "Nao" apart from that third case are of this type, the
// others that only ask for "Sim" are booleans.
enum class YesNo { Neither, Sim, Nao };

// A setting that holds a whole number as text. The text stays for the messages that quote it;
// the number is there when the text is one (the framework's integer conversion).
struct IntegerText {
    QString Text;
    std::optional<int> Number;

    // The number; a text that is none raises the framework's conversion error, as reading it
    // with StrToInt does.
    int Value() const;
};

// The daily formula capacity that sets no limit.
inline constexpr int kNoFormulaLimit = 100000;

// The site settings of "VELKORAN.INI", read once at start-up (app/settings). Each field keeps
// the name of the setting's global and names its label. Texts hold at most 30 characters
// unless said otherwise; a label missing from the file leaves a text empty, a boolean false
// and a YesNo Neither.
struct SiteSettings {
    QString CentralServerAddress;             // IP DO SERVIDOR CENTRAL
    QString BackupServerAddress;              // IP DO BACKUP DO BD LOCAL (BKPPED)
    QString SharedFolderName;                 // NOME DO COMPARTILHAMENTO DA PASTA VELKORAN
    QString SystemArea;                       // AREA DE ATUACAO DO SISTEMA (15 characters)
    int ScreenBackgroundColour = 0;           // COR DE FUNDO DAS TELAS
    QString RequisitionModel;                 // MODELO DA REQUISICAO
    bool MandatoryAttendant = false;          // ATENDENTE OBRIGATORIO
    bool ShowDiscountOnRequisition = false;   // MOSTRAR DESCONTO NA REQUISICAO
    IntegerText RequisitionWidth;             // LAGURA DA REQUISICAO (QDE TRACOS)
    bool ShowAgreementOnRequisition = false;  // MOSTRAR CONVENIO NA REQUISICAO
    IntegerText FeedAfterRequisition;         // SALTO FINAL APOS IMPRESSAO DA REQUISICAO
    IntegerText RequisitionLeftMargin;        // MARGEM ESQUERDA DA REQUISICAO
    bool FormatClientName = false;            // FORMATA NOME DO CLIENTE
    IntegerText RequisitionCopies;            // REQUISICAO EM 1 OU 2 VIAS
    IntegerText DeliveryDaysAfterFriday;      // QDE DIAS PARA ENTREGA APOS SEXTA FEIRA
    IntegerText DeliveryDaysMonToThu;         // QDE DIAS PARA ENTREGA APOS SEG A QUI
    QString LockOrderAfterPrint;              // BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO
    bool MandatoryRequisitionPrint = false;   // IMPRESSAO OBRIGATORIA DA REQUISICAO
    bool PrintOrdinanceHeader = false;        // IMPRIMIR NA REQ. CABECALHO PORTARIA 3492 ART.68
    bool UpdateDatesOnTypeChange = false;     // ATUALIZAR DATAS SE FOR ALTER. O TIPO DO PEDIDO
    bool ShowCashierFields = false;           // MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS
    QString AgreementFieldText;               // TEXTO DO CAMPO DE CONVENIO
    QString DefaultLaboratory;                // LABORATORIO PADRAO
    QString DefaultAgreementName;             // NOME DO CONVENIO PADRAO
    // TEMPO PARA LOGOFF AUTOMATICO: 5 when the line is empty or no number.
    int AutoLogoffMinutes = 5;
    bool UseHomeopathySurcharges = false;  // UTILIZAR TABELA DE ACRESCIMOS DA HOMEOPATIA
    // INCLUIR TEXTO "PEDIDO" OU "ORCAM" NA REQUISICAO: "Sim" prints the title line, "Nao" the
    // number in the heading, anything else neither.
    YesNo IncludeOrderKindOnRequisition = YesNo::Neither;
    // MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO: the printouts mask the order number
    // when the line has a value, with that value from its third character on.
    bool UseOrderNumberMask = false;
    QString OrderNumberMask;
    // ECF UTILIZADO. This program drives no fiscal printer: "Nao utiliza ECF" whatever the
    // file says.
    QString FiscalPrinterChoice;
    bool MandatoryClientNamePhone = false;  // OBRIGATORIO NOME/TELEFONE DO CLIENTE NO PEDIDO
    YesNo DavEcfActive = YesNo::Neither;    // DAV/ECF ATIVO
    // The stock movements take any answer of DAV/ECF ATIVO that starts with "N" or "n" as off.
    bool DavEcfAnswerStartsWithN = false;
    // LIMITE DA QUANTIDADE DIARIA DE FORMULAS: no limit when empty or no number.
    int DailyFormulaCapacity = kNoFormulaLimit;
    bool SortPrescriptionBookByCode = false;  // ORDENAR LIVRO RECEIT. PELO COD. LIVRO
    IntegerText OrderSearchDays;              // QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS
    QString RequisitionPrinterType;           // TIPO DE IMPRESSORA DA REQUISICAO
    // PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: minimum days between two orders of one
    // patient; 15 when the file lacks the line.
    int PatientRevisitDays = 15;
};

// The settings in force. Until the program has read its file (and in tests that set none)
// they are those of an empty file.
const SiteSettings& Settings();

// The program's start-up puts the settings it read in force, once; tests put their own.
void UseSettings(SiteSettings settings);

}  // namespace velkoran
