#include "tests/integration/health_unit/health_unit_fixture.h"

#include "data/rules/order_totals.h"
#include "platform/clock.h"

namespace velkoran::testing {
namespace {

using namespace schema;

class AgreementTest : public HealthUnitTest {
  protected:
    void ChooseUnit(const QString& name, const QString& phone) {
        SetOrderName(name);
        form_->FormActivate();
        ASSERT_TRUE(ListShowing());
        GoToUnit(phone);
        form_->BotCliEnterClick();
    }
};

// A company's agreement pays by agreement and gives each item the discount of its product's
// class, never above the item's own maximum; items of other classes keep their price.
TEST_F(AgreementTest, ACompanyAgreementDiscountsItemsByClassWithinTheirMaximum) {
    ChooseUnit("POSTO", "5555-0101");
    EXPECT_EQ(Order("CONVENIO"), "PREFEITURA");
    EXPECT_EQ(form_->Values.AgreementType, "Empresa");
    EXPECT_EQ(Order("FORMAPAGAMENTO"), "Convênio");
    EXPECT_TRUE(dm2_->PEDIDOS.FieldByName("DATAPAGAMENTO").IsNull());
    EXPECT_EQ(prompts_.texts(), QStringList{"DIPIRONA 500MG\rDesconto máximo permitido: 10.00%"});
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "A1"), 10);
    EXPECT_DOUBLE_EQ(StoredItem("DESCDIN", "A1"), 2);
    EXPECT_DOUBLE_EQ(StoredItem("VALFINAL", "A1"), 18);
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "C3"), 15);
    EXPECT_DOUBLE_EQ(StoredItem("DESCDIN", "C3"), 6);
    EXPECT_DOUBLE_EQ(StoredItem("VALFINAL", "C3"), 34);
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "B2"), 0);
    EXPECT_DOUBLE_EQ(StoredItem("VALFINAL", "B2"), 30);
    // The order's totals follow its items.
    EXPECT_EQ(Order("PRECOTOTAL"), "90");
    EXPECT_EQ(Order("DESCONTO"), "8");
    EXPECT_EQ(Order("PRECOFINAL"), "82");
    EXPECT_DOUBLE_EQ(form_->Values.CreditLimit, 500);
    EXPECT_DOUBLE_EQ(form_->Values.CreditUsed, 120.5);
}

// A class discount above 100 stands for the discount the order screen last accepted.
TEST_F(AgreementTest, APrivateAgreementGoesOnCreditAndTakesTheLastAcceptedDiscount) {
    // The clerk gave an item 12% on the order screen, and thought better of it.
    TClientDataSet& items = dm2_->ITENS;
    ASSERT_TRUE(items.Locate("CODPROD", {"B2"}));
    items.Edit();
    items.FieldByName("DESCPERC").SetAsFloat(12);
    CalcItemDiscount();
    items.Cancel();
    ChooseUnit("UBS", "6666-0001");
    EXPECT_EQ(form_->Values.AgreementType, "Particular");
    EXPECT_EQ(Order("FORMAPAGAMENTO"), "Crediário");
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "C3"), 12);
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "A1"), 10);
}

// The type of an agreement read before must not choose the payment of one that is not found.
TEST_F(AgreementTest, AnAgreementNotFoundClearsItsTypeAndThePaymentForm) {
    form_->Values.AgreementType = "Empresa";
    ChooseUnit("UBS", "6666-0002");
    EXPECT_EQ(prompts_.texts(), QStringList{"Convênio não identificado. Favor verificar..."});
    EXPECT_EQ(form_->Values.AgreementType, "");
    EXPECT_EQ(Order("FORMAPAGAMENTO"), "");
    EXPECT_DOUBLE_EQ(StoredItem("DESCPERC", "A1"), 0);
    EXPECT_EQ(Order("PRECOTOTAL"), "");
}

TEST_F(AgreementTest, AUnitWithoutAgreementTurnsAgreementPaymentIntoCash) {
    dm2_->PEDIDOS.Edit();
    dm2_->PEDIDOS.FieldByName("FORMAPAGAMENTO").SetAsString("Convênio");
    dm2_->PEDIDOS.FieldByName("DATAPAGAMENTO").Clear();
    dm2_->PEDIDOS.Post();
    ChooseUnit("UBS C", "5555-0302");
    EXPECT_EQ(Order("FORMAPAGAMENTO"), "Dinheiro");
    EXPECT_EQ(dm2_->PEDIDOS.FieldByName("DATAPAGAMENTO").AsDateTime().date(), Today());
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

}  // namespace
}  // namespace velkoran::testing
