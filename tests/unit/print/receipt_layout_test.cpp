#include "ui/print/receipt_layout.h"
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

class ReceiptLayoutTest : public ::testing::Test {
  protected:
    QByteArray Build(const PrintInputs& inputs, const PrintOrder& order) {
        const PrintFileForm form = BuildReceiptLines(inputs, order, table_);
        return PrintFileContents(table_, form);
    }

    testing::ActivatedSeparators separators_;
    PrintLineTable table_;
};

TEST_F(ReceiptLayoutTest, PrintFilesMatchTheGoldenFiles) {
    struct Case {
        const char* golden;
        std::function<void(PrintInputs&, PrintOrder&)> change;
    };
    const Case cases[] = {
        // Width 40, one copy, both notices, every conditional line; no agreement, so the
        // discount shows although the setting says "Nao"; the unit has a CNPJ.
        {"roll_w40_gap0.txt", [](PrintInputs&, PrintOrder&) {}},
        // Width 20, two copies three blanks apart; a quotation with an agreement and its own
        // label, the unit without registration number, a note only in Obs2, no cashier,
        // laboratory, client phone, notices or order title; no discount line.
        {"roll_w20_gap3.txt",
         [](PrintInputs& in, PrintOrder& order) {
             in.Settings.RequisitionWidth = NumberSetting("20");
             in.Settings.RequisitionCopies = NumberSetting("3");
             in.Settings.RequisitionLeftMargin = NumberSetting("0");
             in.Settings.FeedAfterRequisition = NumberSetting("0");
             in.Settings.PrintOrdinanceHeader = false;
             in.Settings.IncludeOrderKindOnRequisition = YesNo::Nao;
             in.Settings.ShowCashierFields = false;
             in.Settings.AgreementFieldText = "Plano";
             order.TipoPedido = "Orçam";
             order.Convenio = "UNIMED";
             order.Fone.clear();
             order.FonePaciente.clear();
             order.Laboratorio.clear();
             order.HealthUnitCpf = "";
             order.Obs1.clear();
             order.Obs2 = "Só à tarde";
         }},
        // A mask of six zeros: station and number with nothing between them; a quotation.
        {"roll_mask_plain.txt",
         [](PrintInputs& in, PrintOrder& order) {
             in.Settings.UseOrderNumberMask = true;
             in.Settings.OrderNumberMask = "000000";
             in.Settings.PrintOrdinanceHeader = false;
             order.TipoPedido = "Orçam";
         }},
        // The same mask after a ".", at width 40 in two copies.
        {"roll_mask_dot_w40_gap3.txt",
         [](PrintInputs& in, PrintOrder& order) {
             in.Settings.UseOrderNumberMask = true;
             in.Settings.OrderNumberMask = ".000000";
             in.Settings.RequisitionCopies = NumberSetting("3");
             in.Settings.PrintOrdinanceHeader = false;
             order.Obs2.clear();
         }},
        // No items, no unit found, a discount of 100 % shown by the setting, no notes and no
        // agreement line; an unreadable copies setting counts as one copy.
        {"roll_no_items.txt",
         [](PrintInputs& in, PrintOrder& order) {
             in.Settings.ShowDiscountOnRequisition = true;
             in.Settings.ShowAgreementOnRequisition = false;
             in.Settings.RequisitionCopies = NumberSetting("duas");
             order.Convenio = "SUS";
             order.Items.clear();
             order.HealthUnitCpf.reset();
             order.DescPerc = 100;
             order.Desconto = 5;
             order.Obs1.clear();
             order.Obs2.clear();
             order.Nome.clear();
             order.Fone.clear();
             order.NPed.clear();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        PrintInputs inputs = SampleInputs();
        PrintOrder order = SampleOrder();
        c.change(inputs, order);
        testing::ExpectGolden(c.golden, Build(inputs, order));
    }
}

TEST_F(ReceiptLayoutTest, TwoCopyFormLeavesTheTableAtTheWidthOfOneCopy) {
    PrintInputs inputs = SampleInputs();
    inputs.Settings.RequisitionCopies = NumberSetting("3");
    Build(inputs, SampleOrder());
    for (const QString& line : table_.Lines()) {
        EXPECT_EQ(line.size(), 42) << line.toStdString();
    }
}

TEST_F(ReceiptLayoutTest, AnAgreementLessOrderShowsItsDiscountOnItsOwnPrintoutOnly) {
    const auto hasDiscountLine = [this] {
        return table_.Lines().filter(QStringLiteral("Desconto(")).size() == 1;
    };
    PrintInputs inputs = SampleInputs();
    Build(inputs, SampleOrder());
    EXPECT_TRUE(hasDiscountLine());
    PrintOrder withAgreement = SampleOrder();
    withAgreement.Convenio = "UNIMED";
    Build(inputs, withAgreement);
    EXPECT_FALSE(hasDiscountLine());
    EXPECT_FALSE(inputs.Settings.ShowDiscountOnRequisition);
}

TEST_F(ReceiptLayoutTest, WidthMarginAndFeedMustBeIntegers) {
    for (auto setting : {&SiteSettings::RequisitionWidth, &SiteSettings::RequisitionLeftMargin,
                         &SiteSettings::FeedAfterRequisition}) {
        PrintInputs inputs = SampleInputs();
        inputs.Settings.*setting = NumberSetting("dez");
        EXPECT_THROW(Build(inputs, SampleOrder()), EConvertError);
    }
}

// An order of many items prints whole: two lines per item, then the same totals and footer
// as an order of one item.
TEST_F(ReceiptLayoutTest, AnOrderOfManyItemsPrintsWholeDownToItsFooter) {
    PrintOrder one = SampleOrder();
    one.Items.resize(1);
    Build(SampleInputs(), one);
    const PrintLineTable single = table_;
    PrintOrder many = one;
    many.Items.assign(400, one.Items.front());
    const QByteArray file = Build(SampleInputs(), many);
    ASSERT_EQ(table_.Count(), single.Count() + 2 * 399);
    EXPECT_EQ(file.count("\r\n"), table_.Count() + 3);
    for (int fromEnd = 0; fromEnd < 12; ++fromEnd) {
        EXPECT_EQ(table_.Line(table_.Count() - fromEnd), single.Line(single.Count() - fromEnd));
    }
}

}  // namespace
}  // namespace velkoran
