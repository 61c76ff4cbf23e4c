/*
 * Gathers everything a printout needs into a PrintOrder. Order fields come from DM2.PEDIDOS, items
 * from DM2.ITENS read again in station, order and ORDEM order, and, for the receipt, header and
 * footer texts and the health unit's CPF. BuildOrderPrintout picks the receipt or the
 * compounding-order layout from the print-model setting, fills PrintLines() and writes it to the
 * current station's print file.
 */
#include "ui/print/order_print_source.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm5.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_items.h"
#include "data/session/login_values.h"
#include "framework/columns.h"
#include "platform/program_folder.h"
#include "platform/prompts.h"
#include "platform/text_file.h"
#include "ui/print/page_layout.h"
#include "ui/print/print_file.h"
#include "ui/print/receipt_layout.h"

#include <QFileInfo>

namespace velkoran {

namespace {

double number(const TDataSet& dataSet, const char* name) {
    return dataSet.FieldByName(QLatin1String(name)).AsFloat();
}
QDate date(const TDataSet& dataSet, const char* name) {
    const TField& field = dataSet.FieldByName(QLatin1String(name));
    // A null date field gives an invalid QDate, which the layouts print as blank.
    return field.IsNull() ? QDate() : field.AsDateTime().date();
}

PrintItem readItem(const TClientDataSet& items) {
    PrintItem item;
    item.CodProd = Text(items, "CODPROD");
    item.Descricao = Text(items, "DESCRICAO");
    item.Unidade = Text(items, "UNIDADE");
    item.NumLoteMedicam = Text(items, "NUMLOTEMEDICAM");
    item.Qde = number(items, "QDE");
    item.ValTot = number(items, "VALTOT");
    item.DataProxPed = date(items, "DATAPROXPED");
    return item;
}

// A failing move is passed over, as long as the cursor still gets on.
std::vector<PrintItem> readItems(TDM2& dm2) {
    // The items are reopened with this sort so that they print in ORDEM order within the order.
    ReopenItems(dm2, QStringLiteral("order by Estacao, NPedido, Ordem"));
    std::vector<PrintItem> items;
    TClientDataSet& rows = dm2.ITENS;
    rows.First();
    while (!rows.Eof()) {
        items.push_back(readItem(rows));
        // The position is taken before moving so that a failed Next can be detected. If RecNo did
        // not change and the cursor is not at the end, the loop stops instead of reading the same
        // row again forever.
        const int row = rows.RecNo();
        IgnoringErrors([&] { rows.Next(); });
        if (rows.RecNo() == row && !rows.Eof()) {
            break;
        }
    }
    // The sort set for reading is cleared afterwards, so later users of ITENS do not inherit it.
    rows.SetIndexFieldNames(QString());
    return items;
}

// CABECALHO, CABECALHO2 to CABECALHO10 (or RODAPE...) of the first row, empty without one.
QStringList numberedTexts(const TClientDataSet& identification, const QString& base) {
    QStringList texts;
    // Always ten entries: the first name has no suffix, then 2 to 10, for example CABECALHO,
    // CABECALHO2 through CABECALHO10. A table with no row gives ten empty strings.
    for (int i = 1; i <= 10; ++i) {
        const QString name = base + (i == 1 ? QString() : QString::number(i));
        texts.append(identification.IsEmpty() ? QString()
                                              : identification.FieldByName(name).AsString());
    }
    return texts;
}

void readReceiptTexts(TDM5& dm5, PrintOrder& order) {
    // Identif is opened only for these reads and closed right after.
    dm5.Identif.Open();
    order.Headers = numberedTexts(dm5.Identif, QStringLiteral("CABECALHO"));
    order.Footers = numberedTexts(dm5.Identif, QStringLiteral("RODAPE"));
    dm5.Identif.Close();
}

void writeLayout(const PrintFileForm& form) {
    WritePrintFile(PrintFilePath(ProgramFolder(), CurrentStation), PrintLines(), form);
}

}  // namespace

PrintOrder ReadCurrentPrintOrder(PrintOrderParts parts) {
    const TClientDataSet& pedidos = DM2->PEDIDOS;
    PrintOrder order;
    order.Estacao = Text(pedidos, "ESTACAO");
    order.NPedido = pedidos.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
    order.TipoPedido = Text(pedidos, "TIPOPEDIDO");
    order.Nome = Text(pedidos, "NOME");
    order.Fone = Text(pedidos, "FONE");
    order.Medico = Text(pedidos, "MEDICO");
    order.Paciente = Text(pedidos, "PACIENTE");
    order.FonePaciente = Text(pedidos, "FONEPACIENTE");
    order.Convenio = Text(pedidos, "CONVENIO");
    order.RecebidoPor = Text(pedidos, "RECEBIDOPOR");
    order.Caixa = Text(pedidos, "CAIXA");
    order.CaixaQ = Text(pedidos, "CAIXAQ");
    order.Laboratorio = Text(pedidos, "LABORATORIO");
    order.Obs1 = Text(pedidos, "OBS1");
    order.Obs2 = Text(pedidos, "OBS2");
    order.DataPedido = date(pedidos, "DATAPEDIDO");
    const TField& hour = pedidos.FieldByName(QStringLiteral("HORAPEDIDO"));
    // A null order time becomes midnight rather than an invalid time.
    order.HoraPedido = hour.IsNull() ? QTime(0, 0) : hour.AsDateTime().time();
    order.PrecoTotal = number(pedidos, "PRECOTOTAL");
    order.PrecoFinal = number(pedidos, "PRECOFINAL");
    order.DescPerc = number(pedidos, "DESCPERC");
    order.Desconto = number(pedidos, "DESCONTO");
    order.Sinal = number(pedidos, "SINAL");
    order.ValorRestante = number(pedidos, "VALORRESTANTE");
    order.NPed = Text(pedidos, "NPED");
    order.NCF = Text(pedidos, "NCF");
    order.CodLivro = pedidos.FieldByName(QStringLiteral("CODLIVRO")).AsInteger();
    // The receipt texts and the CPF are read only for the receipt. The items are read in both
    // cases.
    if (parts == PrintOrderParts::WithReceiptTexts) {
        readReceiptTexts(*DM5, order);
        order.HealthUnitCpf = HealthUnitCpf(pedidos.FieldByName(QStringLiteral("NOME")).Value(),
                                            pedidos.FieldByName(QStringLiteral("FONE")).Value());
    }
    order.Items = readItems(*DM2);
    return order;
}

std::optional<QString> HealthUnitCpf(const QVariant& name, const QVariant& phone) {
    TDM& dm = *DM;
    dm.CLIENTES.Close();
    dm.SQLDS_Clientes.SetCommandText(
        QStringLiteral("select ") + DesignedColumns("TDM", dm.SQLDS_Clientes) +
        QStringLiteral(" from CLIENTES where TIPO = 5 AND NOME = :NOME order by NOME, FONE"));
    // The query filters by name only. Locate then picks, among those rows, the one whose name and
    // phone both match. A unit with that name but a different phone gives no CPF.
    dm.SQLDS_Clientes.Params.SetValue(QStringLiteral("NOME"), name.toString());
    dm.CLIENTES.Open();
    std::optional<QString> cpf;
    if (dm.CLIENTES.Locate(QStringLiteral("NOME;FONE"), {name, phone})) {
        // A matching row with an empty CPF still gives a present, empty value; only a missing row
        // gives nullopt.
        cpf = Text(dm.CLIENTES, "CPF");
    }
    dm.CLIENTES.Close();
    return cpf;
}

std::optional<QStringList> ReadControlTextLines() {
    // The file is found ignoring the case of its name, and the path checked and reported is the
    // one found.
    const QString path = findFileIgnoringCase(ProgramFolder() + QStringLiteral("TxContr16.txt"));
    if (!QFileInfo::exists(path)) {
        ShowMessage(QStringLiteral("Arquivo ") + path + QStringLiteral(" não encontrado"));
        return std::nullopt;
    }
    // A file that exists but cannot be read is treated as an error, unlike a missing file, which
    // only gives nothing.
    std::optional<QStringList> lines = readAllLines(path);
    if (!lines) {
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo ") + path +
                          QStringLiteral("."));
    }
    return lines;
}

void BuildReceiptText() {
    const PrintOrder order = ReadCurrentPrintOrder(PrintOrderParts::WithReceiptTexts);
    writeLayout(BuildReceiptLines(CurrentPrintInputs(), order, PrintLines()));
}

void BuildCompoundingOrderText() {
    const PrintOrder order = ReadCurrentPrintOrder(PrintOrderParts::OrderAndItems);
    // When the control file is missing, the compounding order is still built, with no control-text
    // lines.
    const std::optional<QStringList> controlText = ReadControlTextLines();
    writeLayout(BuildCompoundingOrderLines(CurrentPrintInputs(), order, controlText, PrintLines()));
}

void BuildOrderPrintout() {
    // Only an exact match with "Bobina" selects the receipt; any other value, including an empty
    // one, selects the compounding order.
    if (Settings().RequisitionModel == QStringLiteral("Bobina")) {
        BuildReceiptText();
    } else {
        BuildCompoundingOrderText();
    }
}

}  // namespace velkoran
