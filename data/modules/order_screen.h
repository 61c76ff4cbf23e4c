#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

// What the data modules ask of the order screen. The screen installs itself; until it does,
// nothing is shown, so the modules work without a window.
class OrderScreen {
  public:
    virtual ~OrderScreen() = default;

    // What the order rules ask of the screen; without a window nothing shows and every panel
    // counts as hidden.
    virtual bool OrderPanelShowing() const { return false; }   // PainelPedidos
    virtual bool OrderSearchShowing() const { return false; }  // PainelPesqPedido3
    // The items grid or the item search is busy.
    virtual bool ItemEntryBusy() const { return false; }
    // The product entry refused the item being added.
    virtual bool ProductEntryRefused() const { return false; }
    // The items grid has the focus and the stock panel shows.
    virtual bool StockListShowing() const { return false; }
    // A health unit was chosen from the list of the health-unit dialog during this run.
    virtual bool HealthUnitChosenFromList() const { return false; }
    // The text of the attendant field.
    virtual QString AttendantText() const { return {}; }

    virtual void ShowOrderState() {}
    virtual void EnableOrderButtons() {}
    virtual void EnableOrderFields() {}
    virtual void DisableOrderFields() {}
    virtual void OpenProductEntry() {}
    // The supervisor's unlock of closed orders ends. A screen that does more here still calls
    // this one, which clears the unlock flag.
    virtual void EndSupervisorUnlock();
    // The delivery label: at the health unit, or at the pharmacy.
    virtual void ShowDeliveryPlace(bool atHealthUnit) { (void)atHealthUnit; }
    virtual void SetOrderTypeChoices(const QStringList& types) { (void)types; }
    // "station.number" over the order, or nothing shown for an empty text.
    virtual void ShowOrderNumber(const QString& text) { (void)text; }
    // Nothing happens when the button cannot take the focus.
    virtual void FocusOrderSearchButton() {}
    virtual void RepaintItems() {}
    // The "reversing stock" panel over the order screen.
    virtual void ShowReversalPanel(bool visible) { (void)visible; }
    virtual void SetScreenBackground(int colour) { (void)colour; }
};

// The installed screen (not owned); nullptr puts the silent stand-in back.
void InstallOrderScreen(OrderScreen* screen);
OrderScreen& TheOrderScreen();

}  // namespace velkoran
