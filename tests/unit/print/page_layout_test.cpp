#include "ui/print/page_layout.h"
#include "platform/exceptions.h"
#include "tests/support/qt_printers.h"
#include "tests/unit/print/golden.h"
#include "tests/unit/print/print_sample.h"

#include <gtest/gtest.h>
#include <functional>

namespace velkoran {
namespace {

using testing::SampleInputs;
using testing::SampleOrder;

// Items of a formula: a long and a short description, a missing batch, the quantities that
// have their own texts and two that have not.
std::vector<PrintItem> formulaItems(int count, const QDate& validity) {
    const PrintItem kinds[] = {
        {"C1", "ACONITUM NAPELLUS 36lm GLOBULOS INERTES XX", "un", "HX-2026-001", 5, 0, validity},
        {"C2", "ARNICA 6lm", "un", "L2", 10, 0, validity.addDays(3)},
        {"C3", "BELLADONNA 36lm", "un", "", 15, 0, validity.addDays(5)},
        {"C4", "CHAMOMILLA 36lm", "un", "L4", 12, 0, validity.addDays(7)},
        {"C5", "NUX VOMICA 3lm", "un", "L5", 2.5, 0, validity.addDays(9)},
    };
    std::vector<PrintItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(kinds[i % 5]);
    }
    return items;
}

class PageLayoutTest : public ::testing::Test {
  protected:
    QByteArray Build(const PrintInputs& inputs, const PrintOrder& order,
                     const std::optional<QStringList>& controlText) {
        const PrintFileForm form = BuildCompoundingOrderLines(inputs, order, controlText, table_);
        return PrintFileContents(table_, form);
    }

    testing::ActivatedSeparators separators_;
    PrintLineTable table_;
};

TEST_F(PageLayoutTest, PrintFilesMatchTheGoldenFiles) {
    struct Case {
        const char* golden;
        std::function<void(PrintInputs&, PrintOrder&, std::optional<QStringList>&)> change;
    };
    const Case cases[] = {
        // Seven items: sequence 1 only. A dot-matrix printer: double-width title and notice;
        // I "Sim" with O "Nao": the title line names the order reference.
        {"page_7_items_matrix.txt",
         [](PrintInputs&, PrintOrder& order, std::optional<QStringList>&) {
             order.Items = formulaItems(7, QDate(2026, 12, 1));
         }},
        // Eight items: the eighth opens sequence 2. A graphic printer: plain texts; O "Sim"
        // without a book code: "Ref." in the title line. Every validity lies past a year after
        // the order date, so the formula's is the order date plus 365 days.
        {"page_8_items_graphic.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>&) {
             in.Settings.RequisitionPrinterType = "Impressora Grafica";
             in.Settings.SortPrescriptionBookByCode = true;
             in.Settings.RequisitionLeftMargin = NumberSetting("3");
             in.Settings.FeedAfterRequisition = NumberSetting("0");
             order.Items = formulaItems(8, order.DataPedido.addDays(400));
         }},
        // I "Nao" and O "Sim" with a book code: the number on the first line and no title
        // line; no patient, unit or prescriber; no notice; no "TxContr16.txt".
        {"page_book_code.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>& control) {
             in.Settings.IncludeOrderKindOnRequisition = YesNo::Nao;
             in.Settings.SortPrescriptionBookByCode = true;
             in.Settings.PrintOrdinanceHeader = false;
             order.CodLivro = 77;
             order.Paciente.clear();
             order.Nome.clear();
             order.Medico.clear();
             order.Items = formulaItems(2, QDate(2026, 8, 1));
             control.reset();
         }},
        // I "Nao" and O "Nao": the order reference on the first line. A unit and prescriber
        // too long for the long labels keep the short ones, cut at column 77.
        {"page_reference_long_names.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>&) {
             in.Settings.IncludeOrderKindOnRequisition = YesNo::Nao;
             in.Settings.PrintOrdinanceHeader = false;
             order.Nome = "UNIDADE BASICA DE SAUDE JARDIM DAS ACACIAS";
             order.Medico = "Dr. Joaquim Manuel Figueiredo Albuquerque";
             order.Items = formulaItems(1, QDate(2026, 8, 1));
         }},
        // A quotation with the plain mask on a graphic printer.
        {"page_quotation_mask.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>&) {
             in.Settings.RequisitionPrinterType = "Impressora Grafica";
             in.Settings.UseOrderNumberMask = true;
             in.Settings.OrderNumberMask = "000000";
             in.Settings.PrintOrdinanceHeader = false;
             order.TipoPedido = "Orçam";
             order.Items = formulaItems(1, QDate(2026, 8, 1));
         }},
        {"page_quotation_mask_titled.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>&) {
             in.Settings.UseOrderNumberMask = true;
             in.Settings.OrderNumberMask = ".000000";
             in.Settings.PrintOrdinanceHeader = false;
             order.TipoPedido = "Orçam";
             order.Items = formulaItems(1, QDate(2026, 8, 1));
         }},
        // I neither "Sim" nor "Nao": the title alone on the first line, no title line.
        {"page_no_kind_setting.txt",
         [](PrintInputs& in, PrintOrder& order, std::optional<QStringList>&) {
             in.Settings.IncludeOrderKindOnRequisition = YesNo::Neither;
             in.Settings.PrintOrdinanceHeader = false;
             order.Items = formulaItems(1, QDate(2026, 8, 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        PrintInputs inputs = SampleInputs();
        inputs.Settings.RequisitionModel = "Grafico";
        PrintOrder order = SampleOrder();
        std::optional<QStringList> control =
            QStringList{"Controle especial: receita retida", "", "Farmaceutico: ____________"};
        c.change(inputs, order, control);
        testing::ExpectGolden(c.golden, Build(inputs, order, control));
    }
}

TEST(FormulaValidity, EarliestItemValidityAtMostAYearAfterTheOrder) {
    PrintOrder order;
    order.DataPedido = QDate(2026, 6, 10);
    EXPECT_FALSE(FormulaValidity(order).isValid());
    order.Items = {{}, {}, {}};
    order.Items[0].DataProxPed = QDate(2027, 3, 1);
    order.Items[2].DataProxPed = QDate(2027, 2, 1);
    EXPECT_EQ(FormulaValidity(order), QDate(2027, 2, 1));
    order.Items[0].DataProxPed = QDate(2027, 9, 1);
    order.Items[2].DataProxPed = QDate(2027, 8, 1);
    EXPECT_EQ(FormulaValidity(order), QDate(2027, 6, 10));
}

TEST(GlobuleQuantity, OwnTextsForFiveTenAndFifteen) {
    testing::ActivatedSeparators separators;
    const std::pair<double, QString> cases[] = {{5, "  5 globulos"},   {10, "2x5 globulos"},
                                                {15, "3x5 globulos"},  {12, " 12 globulos"},
                                                {2.5, "2.5 globulos"}, {12345, "12345 globul"}};
    for (const auto& [quantity, text] : cases) {
        EXPECT_EQ(GlobuleQuantity(quantity), text) << quantity;
    }
}

TEST_F(PageLayoutTest, EveryLineOfTheBodyIs77Columns) {
    PrintOrder order = SampleOrder();
    order.Items = formulaItems(9, QDate(2026, 8, 1));
    PrintInputs inputs = SampleInputs();
    inputs.Settings.RequisitionPrinterType = "Impressora Grafica";
    inputs.Settings.PrintOrdinanceHeader = false;
    Build(inputs, order, std::nullopt);
    for (int i = 5; i <= table_.Count(); ++i) {
        EXPECT_EQ(table_.Line(i).size(), 77) << table_.Line(i).toStdString();
    }
}

// Every item has its line and the fixed text follows the last of them, however many.
TEST_F(PageLayoutTest, AnOrderOfManyItemsPrintsWholeWithItsFixedText) {
    PrintOrder order = SampleOrder();
    order.Items = formulaItems(8, QDate(2026, 8, 1));
    Build(SampleInputs(), order, QStringList(100, "controle"));
    const int eightItems = table_.Count();
    order.Items = formulaItems(400, QDate(2026, 8, 1));
    Build(SampleInputs(), order, QStringList(100, "controle"));
    ASSERT_EQ(table_.Count(), eightItems + 392);
    // The 400th item, then the hundred lines of the fixed text.
    EXPECT_TRUE(table_.Line(table_.Count() - 100).startsWith("  NUX VOMICA 3lm."));
    EXPECT_EQ(table_.Line(table_.Count() - 99), "  controle");
    EXPECT_EQ(table_.Line(table_.Count()), "  controle");
}

}  // namespace
}  // namespace velkoran
