#include "ui/form1/exit_button.h"

#include "data/modules/tdm2.h"
#include "data/rules/item_checks.h"
#include "data/rules/order_totals.h"
#include "data/rules/sql_helpers.h"
#include "framework/columns.h"
#include "platform/prompts.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/tform1.h"

#include <QPushButton>

namespace velkoran {

namespace {

void ReopenOrderItems(TDM2& dm2, const QString& station, const QString& number) {
    TClientDataSet& items = dm2.Itens2;
    items.Close();
    dm2.SQLDS_Itens2.SetCommandText(
        QStringLiteral("select ") + DesignedColumns("TDM2", dm2.SQLDS_Itens2) +
        QStringLiteral(" from ITENS  where ESTACAO = :ESTACAO AND NPEDIDO = :NPEDIDO"));
    dm2.SQLDS_Itens2.Params.SetValue(QStringLiteral("ESTACAO"), station);
    dm2.SQLDS_Itens2.Params.SetValue(QStringLiteral("NPEDIDO"), number);
    items.Open();
}

// The first item below the smallest quantity is shown to the clerk; true when there is one.
bool ShowFirstItemBelowMinimum(TForm1& form, TDM2& dm2) {
    const TClientDataSet& items = dm2.Itens2;
    for (dm2.Itens2.First(); !items.Eof(); dm2.Itens2.Next()) {
        if (Column(items, "QDE").AsFloat() >= kMinimumItemQuantity)
            continue;
        ShowMessage(QStringLiteral("Quantidade vendida do Produto \"") +
                    Column(items, "DESCRICAO").AsString() +
                    QStringLiteral("\", deve ser igual ou superior a 0.01. Favor corrigir."));
        // The message asks for the quantity: the clerk is put on it, not on the unit, which
        // takes no typing.
        FocusItemsGrid(form);
        SelectItemsColumn(form, kItemQuantity);
        dm2.ITENS.Locate(QStringLiteral("ESTACAO;NPEDIDO;ORDEM"),
                         {Column(items, "ESTACAO").Value(), Column(items, "NPEDIDO").Value(),
                          Column(items, "ORDEM").Value()});
        return true;
    }
    return false;
}

// The blank rows at the head of the order's items. Each is deleted by the whole key of its
// row: the product of a row split over batches stands in two rows.
void DeleteLeadingBlankItems(TDM2& dm2) {
    const TClientDataSet& items = dm2.Itens2;
    for (dm2.Itens2.First(); !items.Eof(); dm2.Itens2.Next()) {
        if (!Column(items, "DESCRICAO").AsString().isEmpty())
            return;
        TParams key;
        for (const char* column : {"ESTACAO", "NPEDIDO", "CODPROD", "NUMLOTEMEDICAM"})
            key.SetValue(QLatin1String(column), Column(items, column).AsString());
        dm2.SQLConnection1.Execute(
            QStringLiteral("delete from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO "
                           "and coalesce(CODPROD, '') = :CODPROD "
                           "and coalesce(NUMLOTEMEDICAM, '') = :NUMLOTEMEDICAM"),
            key);
    }
}

}  // namespace

bool ShowItemBelowMinimum(TForm1& form) {
    CommitTypedItemValue(form);
    TDM2* dm2 = DM2;
    if (dm2 == nullptr || !dm2->ITENS.Active() || dm2->ITENS.IsEmpty())
        return false;
    // The quantities are read back from the work area: the one the clerk is still typing
    // into the grid must be there too.
    const TDataSetState state = dm2->ITENS.State();
    if (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) {
        IgnoringErrors([dm2] { dm2->ITENS.Post(); });
        // Posted here, the value left the grid without the checks of its column: the item's
        // and the order's totals follow it now, whether the close or the exit then goes on.
        RecalcOrderTotals();
    }
    const QString station = Column(dm2->ITENS, "ESTACAO").AsString();
    const QString number = Column(dm2->ITENS, "NPEDIDO").AsString();
    if (station.isEmpty() || number.isEmpty())
        return false;
    ReopenOrderItems(*dm2, station, number);
    const bool shown = ShowFirstItemBelowMinimum(form, *dm2);
    dm2->Itens2.Close();
    return shown;
}

void CheckItemQuantities(TForm1& form) {
    if (ShowItemBelowMinimum(form))
        return;
    TDM2* dm2 = DM2;
    if (dm2 != nullptr && dm2->ITENS.Active() && !dm2->ITENS.IsEmpty()) {
        const QString station = Column(dm2->ITENS, "ESTACAO").AsString();
        const QString number = Column(dm2->ITENS, "NPEDIDO").AsString();
        if (!station.isEmpty() && !number.isEmpty()) {
            ReopenOrderItems(*dm2, station, number);
            DeleteLeadingBlankItems(*dm2);
            dm2->Itens2.Close();
        }
    }
    form.close();
}

void ConnectExitButton(TForm1& form) {
    QObject::connect(form.buttons.FechPedidos, &QPushButton::clicked, &form,
                     [&form] { CheckItemQuantities(form); });
}

}  // namespace velkoran
