/*
 * Lays out the homeopathic compounding order as text lines for a 77-column page into a
 * PrintLineTable. CompoundingOrder composes the heading, order, unit, product and validity lines,
 * then the item rows split into two sequences, then any control-text lines. FormulaValidity and
 * GlobuleQuantity supply the validity date and quantity text. BuildCompoundingOrderLines runs the
 * build and returns the print form's margins and feed from the settings.
 */
#include "ui/print/page_layout.h"

#include "framework/field.h"
#include "platform/date_time_format.h"
#include "platform/delphi_strings.h"
#include "ui/print/print_text.h"

namespace velkoran {

namespace {

constexpr int kPageWidth = 77;
constexpr int kPersonWidth = 100;
constexpr int kFirstSequenceItems = 7;

const QString kTitle = QStringLiteral("RUZIRIVU DUZI VER / QUARO");
const QString kSubtitle = QStringLiteral("ORDEM DE MANIPULAÇÃO HOMEOPATIA");
const QString kColumnHeading =
    QStringLiteral("  DESCRICAO--------------------- LOTE------------------ VALIDADE QUANTIDADE--");

QString shortDate(const QDate& date) {
    return date.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yy"), date) : QString();
}

// Left and right texts with blanks between them, at least one, so that the right text ends at
// the page's last column unless the two alone are longer.
QString twoColumns(const QString& left, const QString& right) {
    // For example, left text of 30 and right text of 10 get a 37-blank gap, ending at column 77.
    // Left text of 70 and right text of 10 get one blank, giving 81 characters.
    const int gap = std::max(1, static_cast<int>(kPageWidth - left.size() - right.size()));
    return left + QString(gap, QLatin1Char(' ')) + right;
}

class CompoundingOrder {
  public:
    CompoundingOrder(const PrintInputs& inputs, const PrintOrder& order, PrintLineTable& table)
        : in_(inputs), order_(order), table_(table) {
        // The setting must read exactly "Impressora Grafica" for the double-width control texts to
        // be left out.
        graphic_ = in_.Settings.RequisitionPrinterType == QStringLiteral("Impressora Grafica");
        // The order reference is station, dot and number, for example station "03" and number 125
        // give "03.125".
        reference_ = order_.Estacao + QLatin1Char('.') + IntToStr(order_.NPedido);
    }

    void Build(const std::optional<QStringList>& controlTextLines) {
        const QDate validity = FormulaValidity(order_);
        // The table is cleared first, so a build replaces any earlier layout.
        table_.Clear();
        Head();
        Line(twoColumns(QStringLiteral("  Usuário: ") + PatientText(),
                        QStringLiteral(" DATA: ") + shortDate(order_.DataPedido)));
        Line(UnitLine());
        Line(twoColumns(QStringLiteral("  Produto:  FAO-TRIPOL"),
                        QStringLiteral(" Lote: ") + reference_));
        Line(ValidityLine(validity));
        Line(QStringLiteral(
            "  SEQUÊNCIA 1 ---------------------------------------------------------------"));
        Line(kColumnHeading);
        Items();
        if (controlTextLines) {
            for (const QString& line : *controlTextLines) {
                Line(QStringLiteral("  ") + line);
            }
        }
    }

  private:
    void Line(const QString& text) { table_.Append(text); }
    QString DoubleWidth(const QString& text) const {
        return graphic_ ? text : kDoubleWidthOn + text + kDoubleWidthOff;
    }

    void Head() {
        const YesNo include = in_.Settings.IncludeOrderKindOnRequisition;
        const bool byBook = in_.Settings.SortPrescriptionBookByCode;
        QString first = QStringLiteral("  ") + kTitle;
        // When the order kind is not printed on its own line, the number goes on the title line. A
        // book number is used when book sorting is on and the order has one; with book sorting on
        // but no book number, the reference is marked "Ref."; otherwise the reference is used.
        if (include == YesNo::Nao) {
            if (byBook && order_.CodLivro > 0) {
                first += QStringLiteral("   N. ") + IntToStr(order_.CodLivro);
            } else if (byBook) {
                first += QStringLiteral("   Ref. ") + reference_;
            } else {
                first += QStringLiteral("   N. ") + reference_;
            }
        }
        Line(first);
        Line(QStringLiteral("  ") + kSubtitle);
        Line(QStringLiteral("  ") + QString(75, QLatin1Char('-')));
        if (include == YesNo::Sim) {
            Line(TitleLine(byBook));
        }
        if (in_.Settings.PrintOrdinanceHeader) {
            Line(QStringLiteral("     ") +
                 DoubleWidth(QStringLiteral("DOCUMENTO AUXILIAR DE VENDA - PEDIDO N. ") +
                             reference_));
            Line(QStringLiteral("     ") +
                 DoubleWidth(
                     QStringLiteral("NAO E' DOCUMENTO FISCAL - NAO E' VALIDO COMO RECIBO E COMO")));
            Line(QStringLiteral("     ") +
                 DoubleWidth(QStringLiteral("GARANTIA DE MERCADORIA - NAO COMPROVA PAGAMENTO")));
        }
    }

    QString TitleLine(bool byBook) const {
        const bool quotation = order_.TipoPedido == QStringLiteral("Orçam");
        const QString word =
            quotation ? QStringLiteral("ORCAMENTO ") : QStringLiteral("PEDIDO    ");
        const QString number = quotation ? QStringLiteral("  N. ") : QStringLiteral("N. ");
        const QString prefix =
            graphic_ ? QStringLiteral("  ") + word + number
                     : QStringLiteral("  ") + kDoubleWidthOn + word + kDoubleWidthOff + number;
        // The number mask takes precedence over book numbering; a quotation never shows a book
        // number.
        if (in_.Settings.UseOrderNumberMask) {
            return prefix + MaskedOrderNumber(order_.Estacao, order_.NPedido, true,
                                              in_.Settings.OrderNumberMask);
        }
        if (quotation || !byBook) {
            return prefix + reference_;
        }
        if (order_.CodLivro > 0) {
            return prefix + IntToStr(order_.CodLivro);
        }
        const QString ref = graphic_ ? QStringLiteral("  PEDIDO    Ref. ")
                                     : QStringLiteral("  ") + kDoubleWidthOn +
                                           QStringLiteral("PEDIDO    ") + kDoubleWidthOff +
                                           QStringLiteral("Ref. ");
        return ref + reference_;
    }

    QString PatientText() const {
        if (order_.Paciente.isEmpty()) {
            return QStringLiteral("nao informado");
        }
        const QString phone = order_.FonePaciente.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" (") + order_.FonePaciente + QLatin1Char(')');
        // The patient and phone together are cut to 100 characters, so a long name can lose the
        // phone.
        return (order_.Paciente + phone).left(kPersonWidth);
    }

    // The long labels only when the line still fits the page with them, so they never cut
    // the prescriber's name.
    QString UnitLine() const {
        const QString unit = order_.Nome.isEmpty() ? QStringLiteral("nao informado")
                                                   : order_.Nome.left(kPersonWidth);
        const QString shortLeft = QStringLiteral("  Unid: ") + unit;
        const QString shortRight = QStringLiteral(" Prescr: ") + order_.Medico;
        // The short labels must fit with strict room to spare before the long ones are tried. The
        // long ones are used only if they still fit in 77. Otherwise the short line is used and
        // cut to 77, so an over-long prescriber name is cut at the right edge.
        if (shortLeft.size() + 1 + shortRight.size() < kPageWidth) {
            const QString longLeft = QStringLiteral("  Unidade: ") + unit;
            const QString longRight = QStringLiteral(" Prescritor: ") + order_.Medico;
            if (longLeft.size() + 1 + longRight.size() <= kPageWidth) {
                return twoColumns(longLeft, longRight);
            }
        }
        return twoColumns(shortLeft, shortRight).left(kPageWidth);
    }

    QString ValidityLine(const QDate& validity) const {
        const QString start =
            QStringLiteral("  Validade: ") + shortDate(validity) + QStringLiteral("   ");
        const QString middle = QStringLiteral(" Embalagem: Papel ");
        const QString end = QStringLiteral(" Apresentação: Glóbulos");
        const int fixed = static_cast<int>(start.size() + middle.size() + end.size());
        int gap = 1;
        // The gap grows until the two gaps reach or pass the page width. With a date, fixed is 23
        // + 18 + 23 = 64, so gap stops at 7 (78). Because 78 is 77 + 1, the second gap is 6 and
        // the line is exactly 77 characters. Without a date, fixed is 56, giving gaps of 11 and
        // 10.
        while (fixed + 2 * gap < kPageWidth) {
            ++gap;
        }
        const int secondGap = fixed + 2 * gap == kPageWidth + 1 ? gap - 1 : gap;
        return start + QString(gap, QLatin1Char(' ')) + middle +
               QString(secondGap, QLatin1Char(' ')) + end;
    }

    void Items() {
        int row = 0;
        for (const PrintItem& item : order_.Items) {
            // The first seven items fall under sequence 1; the eighth is preceded by the sequence
            // 2 heading and column heading.
            if (++row == kFirstSequenceItems + 1) {
                Line(QStringLiteral(
                    "  SEQUÊNCIA 2 "
                    "---------------------------------------------------------------"));
                Line(kColumnHeading);
            }
            // The widths 2 + 30 + 1 + 22 + 1 + 8 + 1 + 12 add up to 77 when the lot fits in 22
            // characters. The description is cut to 30 and filled with dots.
            Line(QStringLiteral("  ") + PadRight(item.Descricao.left(30), 30, QLatin1Char('.')) +
                 QLatin1Char(' ') + PadRight(item.NumLoteMedicam, 22) + QLatin1Char(' ') +
                 PadRight(shortDate(item.DataProxPed), 8) + QLatin1Char(' ') +
                 GlobuleQuantity(item.Qde));
        }
    }

    const PrintInputs& in_;
    const PrintOrder& order_;
    PrintLineTable& table_;
    bool graphic_ = false;
    QString reference_;
};

}  // namespace

QDate FormulaValidity(const PrintOrder& order) {
    QDate earliest;
    for (const PrintItem& item : order.Items) {
        // The validity is the earliest item date. Items with no date are ignored, and if no item
        // has one, the result is invalid and prints blank.
        if (item.DataProxPed.isValid() && (!earliest.isValid() || item.DataProxPed < earliest)) {
            earliest = item.DataProxPed;
        }
    }
    const QDate cap = order.DataPedido.addDays(365);
    // An earliest date more than 365 days after the order date is capped at that day. For example,
    // items dated 400 days after the order give the order date plus 365. An invalid order date
    // leaves the earliest date unchanged.
    return earliest.isValid() && cap.isValid() && cap < earliest ? cap : earliest;
}

QString GlobuleQuantity(double quantity) {
    QString text;
    // The quantities 5, 10 and 15 have fixed texts. Any other value is written as a number, for
    // example 20 gives "20 globulos". The text is cut to 12 characters, then padded on the left to
    // 12.
    if (quantity == 5) {
        text = QStringLiteral("  5 globulos");
    } else if (quantity == 10) {
        text = QStringLiteral("2x5 globulos");
    } else if (quantity == 15) {
        text = QStringLiteral("3x5 globulos");
    } else {
        text = FloatToStr(quantity) + QStringLiteral(" globulos");
    }
    return PadLeft(text.left(12), 12);
}

PrintFileForm BuildCompoundingOrderLines(const PrintInputs& inputs, const PrintOrder& order,
                                         const std::optional<QStringList>& controlTextLines,
                                         PrintLineTable& table) {
    // The line table is filled as a side effect; the returned form only carries the left margin
    // and feed settings with the page limits.
    CompoundingOrder(inputs, order, table).Build(controlTextLines);
    return {inputs.Settings.RequisitionLeftMargin.Value(), kPageMarginLimit, kPageLineLimit,
            inputs.Settings.FeedAfterRequisition.Value(), 0};
}

}  // namespace velkoran
