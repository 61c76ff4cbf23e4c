#include "ui/form1/order_close.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "data/rules/close_order_click.h"
#include "data/rules/order_totals.h"
#include "data/rules/stock_movement.h"
#include "ui/form1/exit_button.h"
#include "ui/form1/order_state.h"
#include "ui/form1/tform1.h"
#include "ui/search/small_panels.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace velkoran {

namespace {

class WindowCloseView : public CloseOrderView {
  public:
    explicit WindowCloseView(TForm1& form) : form_(form) {}

    bool FindItemStockMovement() override { return velkoran::FindItemStockMovement(*DM, *DM2); }
    bool ItemBatchValid() override { return Lote_Valido(*DM, *DM2); }
    bool ItemBelowMinimumShown() override { return ShowItemBelowMinimum(form_); }
    void RecalcOrderTotals() override { RecalcEveryItem(); }

    void HideInsufficientStock() override { form_.insufficientStock->HideLines(); }
    void ShowInsufficientStock(const QStringList& lines) override {
        form_.insufficientStock->ShowLines(lines);
    }
    void SetStockQueryEnabled(bool enabled) override { form_.buttons.BitBtn2->setEnabled(enabled); }
    void HideStockPanel() override { form_.stock.Painel_Estoque->hide(); }
    void EnableOpenOrder() override { form_.buttons.BotAddItem->setEnabled(true); }
    void FocusOpenOrder() override { GuardedFocus(form_.buttons.BotAddItem); }
    void ShowWait(const QString& text) override {
        form_.closingWait.Label222->setText(text);
        form_.closingWait.Label239->clear();
        form_.closingWait.Painel_Aguarde_2->show();
        form_.closingWait.Painel_Aguarde_2->raise();
        form_.closingWait.Painel_Aguarde_2->repaint();
    }
    void ShowWaitStep(const QString& text) override {
        form_.closingWait.Label239->setText(text);
        form_.closingWait.Label239->repaint();
    }
    void HideWait() override { form_.closingWait.Painel_Aguarde_2->hide(); }

  private:
    TForm1& form_;
};

}  // namespace

void ConnectOrderClose(TForm1& form) {
    QObject::connect(form.buttons.BitBtn5, &QPushButton::clicked, &form, [&form] {
        WindowCloseView view(form);
        CloseCurrentOrder(*DM, *DM2, view);
    });
}

}  // namespace velkoran
