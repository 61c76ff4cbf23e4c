/*
 * Builds the roll-printer receipt of one order, line by line, into a PrintLineTable and returns
 * the form of its print file. Build reads the width settings into width_, dashes_ and pad_, which
 * every later section uses. It clears the table and then runs Header, ClientAndOrder, Items,
 * Totals and Closing in that order, each appending through Line. Most money lines are
 * right-aligned in a 31-column block that pad_ pushes to the right edge. When a copies gap is set,
 * every finished line is cut or padded to one copy's width.
 */
#include "ui/print/receipt_layout.h"

#include "platform/date_time_format.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/format_float.h"
#include "ui/print/print_text.h"

#include <algorithm>

namespace velkoran {

namespace {

// Rule lines have at most 160 dashes, and the padding before the money block has at most 60
// blanks, whatever the width setting.
constexpr int kDashesLimit = 160;
constexpr int kPadLimit = 60;
// Money lines are right-aligned in 31 columns; header and footer texts are cut to 110 characters.
constexpr int kMoneyBlock = 31;
constexpr int kHeaderWidth = 110;

QString right31(const QString& text) {
    return PadLeft(text, kMoneyBlock);
}

QString money(double value) {
    return FormatFloat(QStringLiteral("###,##0.00"), value);
}

// Cut to 13 characters, then zeros in front up to 10.
QString documentNumber(const QString& number) {
    // For example, "4521" becomes "0000004521"; a 13-character number stays 13 long, since PadLeft
    // never shortens.
    return PadLeft(number.left(13), 10, QLatin1Char('0'));
}

QString orderTitle(const PrintInputs& inputs, const PrintOrder& order) {
    // Any order kind other than that one literal prints the PEDIDO title.
    const QString prefix = order.TipoPedido == QStringLiteral("Orçam")
                               ? kDoubleWidthOn + QStringLiteral("ORCAMENTO ") + kDoubleWidthOff +
                                     QStringLiteral("  N. ")
                               : kDoubleWidthOn + QStringLiteral("PEDIDO    ") + kDoubleWidthOff +
                                     QStringLiteral("N. ");
    // Unlike the first header line, which always prints the number plain, the title follows the
    // mask settings.
    return prefix + MaskedOrderNumber(order.Estacao, order.NPedido,
                                      inputs.Settings.UseOrderNumberMask,
                                      inputs.Settings.OrderNumberMask);
}

class Receipt {
  public:
    Receipt(const PrintInputs& inputs, const PrintOrder& order, PrintLineTable& table)
        : in_(inputs), order_(order), table_(table) {}

    PrintFileForm Build() {
        // An empty copies gap counts as 0, which keeps the single-copy form and skips
        // MakeCopyWidth.
        const int gap = in_.Settings.RequisitionCopies.Number.value_or(0);
        // Width and margin are read before Clear, so a bad setting fails with the table untouched;
        // the final-feed setting is read only when the form is made, after the table is filled.
        width_ = in_.Settings.RequisitionWidth.Value();
        const int margin = in_.Settings.RequisitionLeftMargin.Value();
        // A width of 200 gives 160 dashes; a negative width gives none.
        dashes_ = QString(std::clamp(width_, 0, kDashesLimit), QLatin1Char('-'));
        // A width of 48 gives 17 blanks, so 17 plus 31 ends at the edge; a width of 31 or less
        // gives none, and 100 gives the cap of 60.
        pad_ = Blanks(width_ - kMoneyBlock, kPadLimit);
        // An order without an agreement always shows its discount; this printout only.
        showDiscount_ = in_.Settings.ShowDiscountOnRequisition || order_.Convenio.isEmpty();
        // Every section appends, so the table has to start empty.
        table_.Clear();
        Header();
        ClientAndOrder();
        Items();
        Totals();
        Closing();
        const PrintFileForm form{margin, kRollMarginLimit, kRollLineLimit,
                                 in_.Settings.FeedAfterRequisition.Value(), gap};
        // The form is already built; widening changes only the table's lines.
        if (gap > 0) {
            MakeCopyWidth();
        }
        return form;
    }

  private:
    void Line(const QString& text) { table_.Append(text); }
    void LineIf(bool condition, const QString& text) {
        if (condition) {
            Line(text);
        }
    }
    // value() gives an empty text past the end of the list, so missing headers are skipped by the
    // LineIf checks.
    QString Header(int index) const { return order_.Headers.value(index).left(kHeaderWidth); }
    QString Footer(int index) const { return order_.Footers.value(index).left(kHeaderWidth); }

    void Header() {
        // This line always prints, with the plain station and number, even when header 0 is empty.
        Line(Header(0) + QStringLiteral("   N. ") + order_.Estacao + QLatin1Char('.') +
             IntToStr(order_.NPedido));
        LineIf(!Header(1).isEmpty(), Header(1));
        LineIf(!Header(2).isEmpty(), Header(2));
        // Headers 3 to 9 are indented two blanks; headers 1 and 2 are not.
        for (int i = 3; i < 10; ++i) {
            LineIf(!Header(i).isEmpty(), QStringLiteral("  ") + Header(i));
        }
        Line(QStringLiteral(" "));
        LineIf(in_.Settings.IncludeOrderKindOnRequisition == YesNo::Sim, orderTitle(in_, order_));
        Line(dashes_);
        if (in_.Settings.PrintOrdinanceHeader) {
            // Four notice lines, each indented five blanks and in double width.
            for (const char* notice :
                 {"NAO E' DOCUMENTO FISCAL - ", "NAO E' VALIDO COMO RECIBO E",
                  "COMO GARANTIA DE MERCADORIA - ", "NAO COMPROVA PAGAMENTO"}) {
                Line(QStringLiteral("     ") + kDoubleWidthOn + QLatin1String(notice) +
                     kDoubleWidthOff);
            }
        }
        Line(QStringLiteral("  ") + dashes_);
        Line(QStringLiteral("  Empresa emitente: ") + in_.CompanyName);
        Line(QStringLiteral("  CNPJ............: ") + in_.CompanyCNPJ);
        Line(QStringLiteral("  ") + dashes_);
    }

    void ClientAndOrder() {
        LineIf(!order_.Nome.isEmpty(), QStringLiteral("Nome.......: ") + order_.Nome);
        LineIf(!order_.Fone.isEmpty(), QStringLiteral("Fone.......: ") + order_.Fone);
        if (order_.HealthUnitCpf) {
            const QString& cpf = *order_.HealthUnitCpf;
            // More than 11 characters, such as a 14-digit number, is labelled CNPJ; 11 or fewer is
            // labelled CPF.
            Line((cpf.size() > 11 ? QStringLiteral("CNPJ..: ") : QStringLiteral("CPF........: ")) +
                 cpf);
        }
        Line(QStringLiteral("  ") + dashes_);
        // The same setting that prints the notices also prints the document numbers.
        LineIf(in_.Settings.PrintOrdinanceHeader,
               QStringLiteral("N.documento: ") + documentNumber(order_.NPed) +
                   QStringLiteral("   /   N. doc. Fiscal.: ") + documentNumber(order_.NCF));
        // The patient line prints even when the name is empty.
        Line(QStringLiteral("Paciente...: ") + order_.Paciente);
        LineIf(!order_.FonePaciente.isEmpty(),
               QStringLiteral("Fone.......: ") + order_.FonePaciente);
        if (in_.Settings.ShowAgreementOnRequisition) {
            // An empty custom label falls back to "Convenio...: "; a label of "Plano" prints
            // "Plano..: ".
            Line((in_.Settings.AgreementFieldText.isEmpty()
                      ? QStringLiteral("Convenio...: ")
                      : in_.Settings.AgreementFieldText + QStringLiteral("..: ")) +
                 order_.Convenio);
        }
        // The bare time is joined to the date 1899-12-30 only to make a QDateTime; the format uses
        // just its hours and minutes.
        Line(QStringLiteral("Data.......: ") +
             FormatDateTime(QStringLiteral("dd/mm/yyyy"), order_.DataPedido) +
             QStringLiteral("    Hora: ") +
             FormatDateTime(QStringLiteral("hh:nn"),
                            QDateTime(QDate(1899, 12, 30), order_.HoraPedido)));
        Line(QStringLiteral("Atendente..: ") + order_.RecebidoPor);
        if (in_.Settings.ShowCashierFields) {
            Line(QStringLiteral("  Caixa Sinal..: ") + order_.Caixa);
            Line(QStringLiteral("  Caixa Quitacao: ") + order_.CaixaQ);
        }
        LineIf(!order_.Laboratorio.isEmpty(), QStringLiteral("Laboratorio: ") + order_.Laboratorio);
        Line(QStringLiteral(" "));
        Line(QStringLiteral(" "));
    }

    void Items() {
        for (const PrintItem& item : order_.Items) {
            // The code is cut to 20 and dotted out to 13, so "123" prints as "123" followed by ten
            // dots, a blank and the description.
            Line(PadRight(item.CodProd.left(20), 13, QLatin1Char('.')) + QLatin1Char(' ') +
                 item.Descricao);
            // The quantity with its unit is cut to 30 characters, dotted out to 12, and followed
            // by the item's value in the money block.
            const QString quantity = (FormatFloat(QStringLiteral("####0.###"), item.Qde) +
                                      QLatin1Char(' ') + item.Unidade)
                                         .left(30);
            Line(pad_ + right31(PadRight(quantity, 12, QLatin1Char('.')) + QStringLiteral(": R$ ") +
                                money(item.ValTot)));
        }
    }

    void Totals() {
        Line(QStringLiteral(" "));
        Line(pad_ + right31(QStringLiteral("SubTotal........: R$ ") + money(order_.PrecoTotal)));
        // The total is built here but printed after the optional discount line.
        const QString total =
            right31(QStringLiteral("Total...........: R$ ") + money(order_.PrecoFinal));
        // The discount line prints only for a positive discount; the percent is cut to 5
        // characters, so 100 loses its last decimal digit.
        if (order_.Desconto > 0 && showDiscount_) {
            const QString percent =
                PadLeft(FormatFloat(QStringLiteral("0.00"), order_.DescPerc).left(5), 5);
            const QString discount =
                PadLeft(FormatFloat(QStringLiteral("##0.00"), order_.Desconto), 4);
            Line(pad_ + right31(QStringLiteral("Desconto(") + percent + QStringLiteral("%).: R$ ") +
                                discount));
        }
        Line(pad_ + total);
        AmountLine(QStringLiteral("Sinal...........: "), order_.Sinal);
        AmountLine(QStringLiteral("Valor Restante..: "), order_.ValorRestante);
    }

    // Unlike the block lines, this one is right-aligned to the full width after two blanks: with a
    // width of 48, the 18-character label plus the 10-wide amount is padded to 48, giving 50
    // characters.
    void AmountLine(const QString& label, double value) {
        Line(QStringLiteral("  ") + PadLeft(label + PadLeft(money(value), 10), width_));
    }

    void Closing() {
        // A rule comes before the notes only when there are any; Obs2 alone takes the "Obs: "
        // line, and otherwise it goes under Obs1, indented.
        if (!order_.Obs1.isEmpty()) {
            Line(dashes_);
            Line(QStringLiteral("Obs: ") + order_.Obs1);
            LineIf(!order_.Obs2.isEmpty(), QStringLiteral("     ") + order_.Obs2);
        } else if (!order_.Obs2.isEmpty()) {
            Line(dashes_);
            Line(QStringLiteral("Obs: ") + order_.Obs2);
        }
        Line(dashes_);
        // Footer 0 always prints, even when empty; footers 1 to 9 only when set.
        Line(Footer(0));
        for (int i = 1; i < 10; ++i) {
            LineIf(!Footer(i).isEmpty(), Footer(i));
        }
        Line(QStringLiteral("  "));
        Line(QStringLiteral("  "));
    }

    // Each copy takes the receipt's width and two more columns.
    void MakeCopyWidth() {
        // With a width of 48 every line becomes exactly 50 characters, longer ones cut and shorter
        // ones padded with blanks; max keeps a negative width from giving a negative length. Table
        // lines are numbered from 1.
        const int copyWidth = std::max(width_ + 2, 0);
        for (int i = 1; i <= table_.Count(); ++i) {
            table_.SetLine(i, PadRight(table_.Line(i).left(copyWidth), copyWidth));
        }
    }

    const PrintInputs& in_;
    const PrintOrder& order_;
    PrintLineTable& table_;
    int width_ = 0;
    QString dashes_;
    QString pad_;
    bool showDiscount_ = false;
};

}  // namespace

PrintFileForm BuildReceiptLines(const PrintInputs& inputs, const PrintOrder& order,
                                PrintLineTable& table) {
    return Receipt(inputs, order, table).Build();
}

}  // namespace velkoran
