#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

class TDM;
class TDM2;

// What the close asks of the order screen. The two item questions are about the current row
// of DM2.ITENS; everything else only shows.
class CloseOrderView {
  public:
    virtual ~CloseOrderView() = default;
    // The item already has its stock movement.
    virtual bool FindItemStockMovement() = 0;
    // The item's batch is still valid with enough balance.
    virtual bool ItemBatchValid() = 0;
    // The quantities as the clerk left them, the one still being typed included: the first
    // item below the smallest quantity is shown with its message and the cursor on it, and
    // the answer is true.
    virtual bool ItemBelowMinimumShown() { return false; }
    // Every item's amounts and the order's totals computed again from the quantities.
    virtual void RecalcOrderTotals() {}

    // Panel_EstoqueInsuficiente with its memo: hidden and emptied, or shown with the lines
    // (at Left 120, Top 105, Width 532, Height 352) and focused.
    virtual void HideInsufficientStock() {}
    virtual void ShowInsufficientStock(const QStringList& lines) { (void)lines; }
    // "Consultar &Estoque" (BitBtn2).
    virtual void SetStockQueryEnabled(bool enabled) { (void)enabled; }
    // Painel_Estoque.
    virtual void HideStockPanel() {}
    // "&Abrir Pedido": enabled, and focused at the end of a close.
    virtual void EnableOpenOrder() {}
    virtual void FocusOpenOrder() {}
    // Painel_Aguarde_2 (Height 68, Top 36, Width 783) with Label222, repainted; Label239.
    virtual void ShowWait(const QString& text) { (void)text; }
    virtual void ShowWaitStep(const QString& text) { (void)text; }
    virtual void HideWait() {}
};

// The "&Fechar Pedido" button: the checks of the current work-area order, each stopping with
// its message, then the close into the central database (CloseOrderIntoCentral). Gives true
// when the order was closed. A refused or failed close leaves the work-area order as it was:
// open, editable, without the closed flag; only the refusal for an unprinted order posts the
// closed flag first, and leaves it. Answering No to the replacement question changes nothing.
// The site settings in force decide the patient period, the pre-sale document and whether an
// unprinted order may close.
bool CloseCurrentOrder(TDM& dm, TDM2& dm2, CloseOrderView& view);

}  // namespace velkoran
