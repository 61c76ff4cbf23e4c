#pragma once

#include "data/rules/close_order_click.h"
#include "data/rules/order_type_change.h"
#include "ui/form1/login_panel.h"
#include "ui/form1/order_buttons.h"
#include "ui/form1/order_panel.h"
#include "ui/form1/side_panels.h"
#include "ui/prescriber/prescriber_lookup.h"
#include "ui/prescriber/prescriber_screen.h"
#include "ui/print/print_screen.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class QAbstractButton;

namespace velkoran {

class ClientHeader;
class DeliveryChoice;
class InsufficientStockPanel;
class SearchPanels;
class TPainelSenha;

// The main window: the login panel and, after login, the order screen with its button column
// and the panels that open over it. Positions and sizes are absolute, as designed.
//
// Its handlers come from the code that owns what they touch: OnShow runs once, the first time
// the window is shown (a window shown again after being minimised does not run it again);
// OnActivate runs when the window becomes the active window of the program: the first time, and
// each time a dialog or message box over it closes. Coming back from another program does not
// run it; that is the application's activation, not the window's. OnClose runs when the window
// closes, which it always does (it is the program's main window: closing it ends the program).
class TForm1 : public QMainWindow {
    Q_OBJECT

  public:
    // Over the data modules DM and DM2, which exist before it.
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void()> OnClose;

    // The order buttons and the order fields, switched as groups.
    void DisableOrderButtons() { SetOrderButtonsEnabled(false); }
    void EnableOrderButtons() { SetOrderButtonsEnabled(true); }
    void DisableOrderFields() { SetOrderFieldsEnabled(false); }
    void EnableOrderFields() { SetOrderFieldsEnabled(true); }

    // The button that Esc clicks while it can take the focus; nullptr for none.
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* CancelButton() const { return cancelButton_; }

    LoginPanel login;
    OrderPanel order;
    OrderButtons buttons;
    TPainelSenha* password = nullptr;  // the supervisor's code over a closed order
    OrderDatePanel orderDate;
    OrderSearchPanel search;
    StockPanel stock;
    ProductEntryPanel productEntry;
    PrintScreen* print = nullptr;  // the printout's preview and the FAO import
    InsufficientStockPanel* insufficientStock = nullptr;  // the items a close finds short
    ClosingWaitPanel closingWait;
    ReversalWaitPanel reversalWait;
    SearchPanels* searchPanels = nullptr;  // the item search, the open orders, small panels
    ClientHeader* client = nullptr;        // health unit, patient, order date and responsible
    DeliveryChoice* delivery = nullptr;    // where the order is handed over

    // For the guarded handlers: true when the current order may be edited; otherwise the
    // password panel asks for the supervisor's code and the handler skips its action.
    bool OrderEditAllowed();

    // The order-type combo's change, from entering the combo to leaving it.
    OrderTypeChange typeChange;

    // The prescriber editors' state, and what their look-ups work on once the start-up has
    // bound them to the data modules.
    PrescriberScreen prescriber;
    std::optional<PrescriberLookup> prescriberLookup;

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // The focused field's or grid cell's typed text, given to the order.
    void CommitFocusedEditor();
    void SetOrderButtonsEnabled(bool enabled);
    void SetOrderFieldsEnabled(bool enabled);
    void clickCancelButton();

    QAbstractButton* cancelButton_ = nullptr;
    bool shown_ = false;
    bool activatedByProgram_ = true;
};

// The window the start-up created, while it exists.
extern TForm1* Form1;

}  // namespace velkoran
