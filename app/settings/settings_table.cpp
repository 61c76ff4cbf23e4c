/*
 * Lists every label of the settings file that the reader recognises and ties each label to the
 * variable that receives its value. A setting this program uses points at a named global. A
 * setting that only other programs read points at a slot of the local Unread array. A text entry
 * carries the width its value is cut to, and an integer entry carries a number target and, for one
 * setting, a found flag. SettingDefinitions hands this table to the reader. ClearSettings resets
 * every target, so a read that follows it starts with no value left from an earlier one.
 */
#include "app/settings/settings_table.h"

#include "app/settings/settings.h"

namespace velkoran {

namespace {

// The width used by a text entry that names none of its own; only SystemArea (15) and Unread[98]
// (60) name one.
constexpr int kTextWidth = 30;
// The number of entries in kDefinitions. Unread has one more slot so it can be indexed by a
// setting's position counted from 1; slot 0 and the slots of settings this program uses stay
// unused.
constexpr int kLabelCount = 115;

// Settings that only other programs of the suite read, indexed by their label's position.
QString Unread[kLabelCount + 1];

// Builds a text entry whose number and found pointers are null, which is what ClearSettings tests
// to tell the two kinds apart. It is constexpr, and the addresses of globals are constant
// expressions, so the table below is built at compile time.
constexpr SettingDefinition Text(const char* label, QString* text, int width = kTextWidth) {
    return {QLatin1StringView(label), text, width, nullptr, nullptr};
}

// Builds an integer entry with no text target and width 0. The found pointer stays null unless
// given, and only the patient-revisit entry gives one, since for that setting a missing line must
// be told apart from a value of 0.
constexpr SettingDefinition Integer(const char* label, int* number, bool* found = nullptr) {
    return {QLatin1StringView(label), nullptr, 0, number, found};
}

// An entry's position here, counted from 1, is its setting's number, and each Unread slot matches
// it: the second entry writes Unread[2] and the 114th Unread[114]. The labels must match the file
// character for character, dots and colon included, or the line is not recognised. The "TIT.COL 4"
// label stands at positions 10 and 75, and both entries point at Unread[10], so the value lands in
// one place whichever line is read.
const SettingDefinition kDefinitions[kLabelCount] = {
    Text("IP DO SERVIDOR CENTRAL.........................:", &CentralServerAddress),
    Text("IP DA ESTACAO DO USUARIO.......................:", &Unread[2]),
    Text("IP DO BACKUP DO BD LOCAL (BKPPED)..............:", &BackupServerAddress),
    Text("IP DO BACKUP DO BD CENTRAL.....................:", &Unread[4]),
    Text("NOME DO COMPARTILHAMENTO DA PASTA VELKORAN.....:", &SharedFolderName),
    Text("AREA DE ATUACAO DO SISTEMA.....................:", &SystemArea, 15),
    Text("CAMINHO DO BACKUP MANUAL DO BD DO SISTEMA......:", &Unread[7]),
    Integer("COR DE FUNDO DAS TELAS.........................:", &ScreenBackgroundColour),
    Text("LOG DE ATIVIDADES..............................:", &Unread[9]),
    Text("TIT.COL 4 F.FARMACEUTICA..(Preco Min./% Lucro).:", &Unread[10]),
    Text("PADRAO PRECO MINIMO............................:", &Unread[11]),
    Text("BOTAO MANIPULACAO EM ABERTO/EFETUADA...........:", &Unread[12]),
    Text("MODELO DA REQUISICAO...........................:", &RequisitionModel),
    Text("USAR F.C. NO PRECO DE VENDA....................:", &Unread[14]),
    Text("ATENDENTE OBRIGATORIO..........................:", &MandatoryAttendant),
    Text("MOSTRAR PRESCRICAO COMPLETA NA REQUISICAO......:", &Unread[16]),
    Text("MOSTRAR DESCONTO NA REQUISICAO.................:", &ShowDiscountOnRequisition),
    Text("USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....:", &Unread[18]),
    Text("LAGURA DA REQUISICAO (QDE TRACOS)..............:", &RequisitionWidth),
    Text("MOSTRAR CONVENIO NA REQUISICAO.................:", &ShowAgreementOnRequisition),
    Text("SALTO FINAL APOS IMPRESSAO DA REQUISICAO.......:", &FeedAfterRequisition),
    Text("LOG ATIVADO....................................:", &Unread[22]),
    Text("USAR PRECO MINIMO POR FRASCO...................:", &Unread[23]),
    Text("ARREDONDAMENTO DO PRECO (1, 5, 10, 50, 100)....:", &Unread[24]),
    Text("MARGEM ESQUERDA DA REQUISICAO..................:", &RequisitionLeftMargin),
    Text("MOSTRAR POSOLOGIA NA REQUISICAO................:", &Unread[26]),
    Text("LARGURA DA OM (QDE TRACOS).....................:", &Unread[27]),
    Text("MARGEM ESQUERDA DA OM..........................:", &Unread[28]),
    Text("EMBALAGEM OBRIGATORIA..........................:", &Unread[29]),
    Text("MOSTRAR VALIDADE NA REQUISICAO.................:", &Unread[30]),
    Text("FORMATA NOME DO CLIENTE........................:", &FormatClientName),
    Text("MOSTRAR ENDERECO NA REQUISICAO.................:", &ShowAddressOnRequisition),
    Text("REQUISICAO EM 1 OU 2 VIAS......................:", &RequisitionCopies),
    Text("ALERTAR QUANDO VALIDADE MENOR QUE N (DIAS).....:", &Unread[34]),
    Text("FORMA DE PAGAMENTO OBRIGATORIA.................:", &Unread[35]),
    Text("INCLUIR OBSERVACAO NA REQUISICAO...............:", &IncludeNoteOnRequisition),
    Text("QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........:", &DeliveryDaysAfterFridayText),
    Text("QDE DIAS PARA ENTREGA APOS SEG A QUI...........:", &DeliveryDaysMonToThuText),
    Text("USAR HOMEOPATIA E FLORAIS......................:", &Unread[39]),
    Text("QDE GOTAS POR ML DO CONTA-GOTAS................:", &Unread[40]),
    Text("CALCULAR PRECOS HOMEOPATIA PELA QDE DE GOTAS...:", &Unread[41]),
    Text("HABILITAR BOTAO \"REPETIR PEDIDO\"...............:", &Unread[42]),
    Text("PARA O PRODUTO MANIPULADO, USAR A VALIDADE.....:", &Unread[43]),
    Text("USAR NOME FORMULA PRE-DEFIN NA REQ E NO ROTULO.:", &Unread[44]),
    Text("UNID USADA P/ COMPRIM E GLOBULOS NA HOMEOPATIA.:", &Unread[45]),
    Text("MOSTRAR MATRICULA NA REQUISICAO................:", &Unread[46]),
    Text("FORMATO DA VALIDADE DA FORMULA.................:", &Unread[47]),
    Text("VALOR DA HORA DE MANIPULACAO...................:", &Unread[48]),
    Text("ROTULO DADO AO CAMPO DE CUSTO DA FORMULA.......:", &Unread[49]),
    Text("BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:", &LockOrderAfterPrint),
    Text("IMPRESSAO OBRIGATORIA DA REQUISICAO............:", &MandatoryRequisitionPrint),
    Text("MODELO ALTERNATIVO DE REQUISICAO...............:", &Unread[52]),
    Text("IMPRIMIR NA REQ. CABECALHO PORTARIA 3492 ART.68:", &PrintOrdinanceHeader),
    Text("ATUALIZAR DATAS SE FOR ALTER. O TIPO DO PEDIDO.:", &UpdateDatesOnTypeChange),
    Text("TEXTO PADRAO DA POSOLOGIA......................:", &Unread[55]),
    Text("MOSTRAR CAMPO DE CODIGO DE ENTREGA.............:", &Unread[56]),
    Text("PERMITIR PRODUTO DE REVENDA NA FORMULA.........:", &Unread[57]),
    Text("MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS.....:", &ShowCashierFields),
    Text("COR PADRAO DAS CAPSULAS........................:", &Unread[59]),
    Text("TEXTO DO CAMPO DE CONVENIO.....................:", &AgreementFieldText),
    Text("VISUALIZAR SITUACOES ESPECIAIS DOS COMPONENTES.:", &Unread[61]),
    Text("LABORATORIO PADRAO.............................:", &DefaultLaboratory),
    Text("POSOLOGIA OBRIGATORIA..........................:", &Unread[63]),
    Text("NOME DO CONVENIO PADRAO........................:", &DefaultAgreementName),
    Text("USAR FAT. DILUICAO NO CALC. DO PRECO DE VENDA..:", &Unread[65]),
    Text("OBRIGA ESPECIFICAR ROTA NAS ENTREGAS EM DOMIC..:", &MandatoryDeliveryRoute),
    Text("INCLUIR DADOS CLIENTE NA REQ. (ENTR. DOMICILIO):", &Unread[67]),
    Text("PERMITE FORMULA HOM SEM ESTOQUE DINAM INFERIOR.:", &Unread[68]),
    Text("ATIVAR MODO DE IMPLANTACAO DO SISTEMA..........:", &Unread[69]),
    Text("IMPEDE DIGITACAO DO NOME DO ATENDENTE..........:", &Unread[70]),
    Text("TEMPO PARA LOGOFF AUTOMATICO...................:", &AutoLogoffMinutesText),
    Text("USAR REDUCAO FRASCOS PARA DOSE UNICA.(QDEDU)...:", &Unread[72]),
    Text("EXIBIR BOTAO PLACEBO NA TELA DE HOMEOPATIA.....:", &Unread[73]),
    Text("LIMITE DE REG MANTIDOS PARA QUIT AUTOMATICA....:", &Unread[74]),
    Text("TIT.COL 4 F.FARMACEUTICA..(Preco Min./% Lucro).:", &Unread[10]),
    Text("UTILIZAR TABELA DE ACRESCIMOS DA HOMEOPATIA....:", &UseHomeopathySurcharges),
    Text("CALCULAR PRECOS FLORAIS COM BASE NA............:", &Unread[77]),
    Text("PRECOS HOM COM ASSOCIACOES COM BASE............:", &Unread[78]),
    Text("COR DAS MENSAGENS DOS COMPONENTES..............:", &Unread[79]),
    Text("COR USADA NAS MENSAGEM DE SITUACOES ESPECIAIS..:", &Unread[80]),
    Text("INCLUIR EXCIPIENTES E VEICULOS NOS ROTULOS.....:", &Unread[81]),
    Text("MOSTRAR PRECO NA OM E NA REQUISICAO............:", &Unread[82]),
    Text("INCLUIR TEXTO \"PEDIDO\" OU \"ORCAM\" NA REQUISICAO:", &IncludeOrderKindOnRequisition),
    Text("MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO:", &OrderNumberMaskText),
    Text("OCULTAR BOTAO \"INSERIR\" NA PESQUISA DE MEDICO..:", &Unread[85]),
    Text("REPETIR MESMA OBS DA FORMULA AO REPETIR PEDIDO.:", &Unread[86]),
    Text("IMPEDIR A REIMPRESSAO DA REQUISICAO............:", &Unread[87]),
    Text("FORMA DE INCLUSAO DA EMBALAGEM DA FORMULA......:", &Unread[88]),
    Text("PREENCHIMENTO OBRIGATORIO DOS DADOS DO SNGPC...:", &Unread[89]),
    Text("ECF UTILIZADO..................................:", &FiscalPrinterChoice),
    Text("MOSTRAR OS EXCIPIENTES IDENTIFICADOS NA FORMULA:", &Unread[91]),
    Text("DEFINIR O EXCIPIENTE PELA DOSAGEM..............:", &Unread[92]),
    Text("VALOR DESC. P/ FLORAIS COM APENAS UMA ESSENCIA.:", &Unread[93]),
    Text("VAL DESC P/ FLORAIS C/ NO MAXIMO 20% DE BRANDY.:", &Unread[94]),
    Text("MOSTRAR CAMPO DE SINAL NA TELA DE PEDIDOS......:", &Unread[95]),
    Text("MOSTRAR NUM. DOCUMENTO DO CLIENTE NA REQUISICAO:", &Unread[96]),
    Text("OBRIGATORIO NOME/TELEFONE DO CLIENTE NO PEDIDO.:", &MandatoryClientNamePhone),
    Text("CONSERVANTE ADICION. NAS EMBALAGENS DE CAPSULAS:", &Unread[98], 60),
    Text("CAMINHO ARQ TEXTO PARA ECF CHART...............:", &Unread[99]),
    Text("CAMINHO ARQ TEXTO PARA ECF ATS.................:", &Unread[100]),
    Text("IP COMPUTADOR QUE GERA COD.SEQ. PARA ECF ATS...:", &Unread[101]),
    Text("IP COMPUT. QUE GERA COD.SEQ. P/ ECF SOFTPHARMA.:", &Unread[102]),
    Text("SUBST PR.TOT P/ PR.C/.DESC QDO DESC FOR NEGAT..:", &Unread[103]),
    Text("VERSAO DO ECF CHART............................:", &Unread[104]),
    Text("DAV/ECF ATIVO..................................:", &DavEcfActive),
    Text("LIMITE DA QUANTIDADE DIARIA DE FORMULAS........:", &DailyFormulaCapacityText),
    Text("ORDENAR LIVRO RECEIT. PELO COD. LIVRO..........:", &SortPrescriptionBookByCode),
    Text("QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....:", &OrderSearchDays),
    Text("TIPO DE IMPRESSORA DA REQUISICAO...............:", &RequisitionPrinterType),
    Text("DEFINIR EXCIPIENTE PELA PRIORIDADE.............:", &Unread[110]),
    Text("UTILIZA CREDIARIO..............................:", &Unread[111]),
    Text("INCLUIR TAXA ENTREGA NO DAV DA ATS.............:", &Unread[112]),
    Text("OBRIGATORIO INFORMAR PRAZO DURACAO DA FORMULA..:", &Unread[113]),
    Text("QUITAR AUTOMATICAMENTE OS PEDIDOS DE REVENDA...:", &Unread[114]),
    Integer("PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE:", &PatientRevisitDays,
            &PatientRevisitDaysFound),
};

}  // namespace

// The span refers to the table itself, which has static storage, so it stays valid for the whole
// run and no entry is copied.
std::span<const SettingDefinition> SettingDefinitions() {
    return kDefinitions;
}

// Resets each target to its empty state: text to empty, number to 0, found to false. Unread[10] is
// named twice and is simply cleared twice. After the call PatientRevisitDays is 0 and
// PatientRevisitDaysFound is false.
void ClearSettings() {
    for (const SettingDefinition& definition : kDefinitions) {
        // Each pointer is tested on its own. The Text and Integer helpers give an entry either a
        // text target or a number target, never both, so for each entry only one of the first two
        // branches runs.
        if (definition.text != nullptr) {
            definition.text->clear();
        }
        if (definition.number != nullptr) {
            *definition.number = 0;
        }
        // This pointer is null for every entry except the patient-revisit one, so only that flag
        // is ever reset here.
        if (definition.found != nullptr) {
            *definition.found = false;
        }
    }
}

}  // namespace velkoran
