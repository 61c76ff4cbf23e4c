#include "data/rules/item_checks.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/order_totals.h"
#include "framework/columns.h"
#include "platform/prompts.h"

#include <QString>

#include <cmath>

namespace velkoran {

namespace {

constexpr double kLargestItemQuantity = 1000000;
constexpr int kBlankDeletionsOfTheLastItem = 3;
constexpr double kCentsInAUnit = 100;
// What a number read back in cents may be off by: far below a cent, far above a double's error.
constexpr double kCentTolerance = 1e-6;

bool InWholeCents(double quantity) {
    const double cents = quantity * kCentsInAUnit;
    return std::abs(cents - std::round(cents)) < kCentTolerance;
}

const QString kBatchColumns = QStringLiteral(
    "Select DESCRICAO, LOTE, FORNECEDOR, CODIGO, SALDOPREVISTO, SALDOCORRENTE, UNIDADE, "
    "CODIGOEAN, FABRICANTE, VALIDADE, SITUACAO, DENSIDADE, FATORCORRECAO, LABORATORIO, "
    "CONTROLADA, PRECOCUSTO, PRECOVENDA, ESTOQUECUSTO, ESTOQUEVENDA from ESTLOTE where  ");

// The batch list reopened with the item's values bound, so that no quote they hold ends the text.
void ReopenBatches(const QString& condition,
                   const std::vector<std::pair<QString, QVariant>>& values) {
    TClientDataSet& batches = DM->EstLote;
    batches.Close();
    DM->SQLDS_EstLote.SetCommandText(kBatchColumns + condition);
    for (const auto& [name, value] : values)
        DM->SQLDS_EstLote.Params.SetValue(name, value);
    batches.Open();
}

}  // namespace

// A quantity the order cannot keep is refused, and the item keeps the one it had: it never
// becomes another number than the one typed. The central copy of an item keeps its quantity in
// cents, and the closed order totals that quantity: one typed finer (often a code scanned while
// the quantity was being typed) would be closed as another number with a total of its own. A
// quantity below the smallest one is left to the rule of the smallest quantity.
bool RefuseUnstorableQuantity(TClientDataSet& items) {
    const double quantity = Column(items, "QDE").AsFloat();
    QString message;
    if (quantity > kLargestItemQuantity)
        message =
            QStringLiteral("A quantidade de um item não pode passar de 1000000. Favor corrigir.");
    else if (quantity >= kMinimumItemQuantity && !InWholeCents(quantity))
        message = QStringLiteral(
            "A quantidade de um item não pode ter mais de duas casas decimais. Favor corrigir.");
    else
        return false;
    const QVariant before = Column(items, "QDE").OldValue();
    items.Edit();
    Column(items, "QDE").SetValue(before);
    ShowMessage(message);
    return true;
}

bool CheckItemQuantity() {
    TClientDataSet& items = DM2->ITENS;
    const QString description = Text(items, "DESCRICAO");
    ReopenComponentNamed(description);
    // The class family is taken while the product row is there: the agreement's discount by
    // class needs it after the product list is closed.
    QString family;
    const TClientDataSet& product = DM->COMPONEN;
    if (Text(product, "COMPONENTE") == description) {
        items.Edit();
        Column(items, "CONTROLADA").SetValue(Column(product, "CONTROLADA").Value());
        family = Text(product, "FAMILIA");
    }
    DM->COMPONEN.Close();
    const bool refused = RefuseUnstorableQuantity(items);
    if (!Text(items, "NUMERONOTIFICACAO").isEmpty())
        CheckBatchBalance();
    ApplyConvenioClassDiscount(family);
    RecalcOrderTotals();
    return !refused;
}

void CheckBatchBalance() {
    TClientDataSet& items = DM2->ITENS;
    const TClientDataSet& batches = DM->EstLote;
    const double quantity = Column(items, "QDE").AsFloat();
    const QString product = Text(items, "CODPROD");
    const QString supplier = Text(items, "FABRICANTE");
    const QString batch = Text(items, "NUMLOTEMEDICAM");
    const QString location = Text(items, "LABORATORIO");
    ReopenBatches(QStringLiteral("CODIGO = :CODIGO and FORNECEDOR = :FORNECEDOR and LOTE = :LOTE "
                                 "and LABORATORIO = :LABORATORIO and SITUACAO = 'Estoque'"),
                  {{QStringLiteral("CODIGO"), product},
                   {QStringLiteral("FORNECEDOR"), supplier},
                   {QStringLiteral("LOTE"), batch},
                   {QStringLiteral("LABORATORIO"), location}});
    if (Text(batches, "CODIGO") != product || Text(batches, "FORNECEDOR") != supplier ||
        Text(batches, "LOTE") != batch || Text(batches, "LABORATORIO") != location) {
        DM->EstLote.Close();
        ShowMessage(QStringLiteral("Não encontrei o lote especificado no estoque"));
        return;
    }
    if (quantity <= Column(batches, "SALDOCORRENTE").AsFloat()) {
        DM->EstLote.Close();
        return;
    }
    ReopenBatches(QStringLiteral("CODIGO = :CODIGO and SALDOCORRENTE >= :QDE"),
                  {{QStringLiteral("CODIGO"), product}, {QStringLiteral("QDE"), quantity}});
    if (Text(batches, "CODIGO") == product &&
        Column(batches, "SALDOCORRENTE").AsFloat() >= quantity) {
        items.Edit();
        Column(items, "NUMLOTEMEDICAM").SetValue(Column(batches, "LOTE").Value());
        Column(items, "FABRICANTE").SetValue(Column(batches, "FORNECEDOR").Value());
        Column(items, "DATAPROXPED").SetValue(Column(batches, "VALIDADE").Value());
    } else {
        ShowMessage(QStringLiteral("A quantidade existente no estoque é insuficiente."));
    }
    DM->EstLote.Close();
}

void ApplyConvenioClassDiscount(const QString& family) {
    const QString agreement = Text(DM2->PEDIDOS, "CONVENIO");
    if (agreement.isEmpty() || family.isEmpty())
        return;
    TClientDataSet& discounts = DM->DescPCla;
    discounts.Open();
    if (discounts.Locate(QStringLiteral("CONVENIO;CLASSE"), {agreement, family})) {
        TClientDataSet& items = DM2->ITENS;
        items.Edit();
        Column(items, "DESCPERC").SetAsFloat(Column(discounts, "DESCONTO").AsFloat());
        CalcItemDiscount();
    }
    discounts.Close();
}

void RemoveBlankItems() {
    TClientDataSet& items = DM2->ITENS;
    if (!items.Active())
        return;
    const TBookmark current = items.GetBookmark();
    if (items.State() == TDataSetState::dsEdit || items.State() == TDataSetState::dsInsert) {
        try {
            items.Post();
        } catch (const Exception&) {
            items.Cancel();
        }
    }
    // A delete that leaves the last item in place would loop for ever: three tries end it.
    int lastItemDeletions = 0;
    items.First();
    while (!items.Eof() && lastItemDeletions < kBlankDeletionsOfTheLastItem) {
        if (!Text(items, "DESCRICAO").isEmpty()) {
            items.Next();
            continue;
        }
        if (items.RecordCount() == 1)
            ++lastItemDeletions;
        try {
            items.Edit();
            items.Delete();
        } catch (const Exception&) {
            // The row stays: walking on from it would meet it again.
            break;
        }
    }
    if (lastItemDeletions < kBlankDeletionsOfTheLastItem) {
        try {
            items.GotoBookmark(current);
        } catch (const Exception&) {
        }
    }
}

}  // namespace velkoran
