#pragma once

#include "ui/search/item_search.h"

#include <QObject>

class QAbstractButton;
class QAction;
class QMenu;

namespace velkoran {

class ComponentOptionsPanel;
class CreditPanel;
class ObservationField;
class OpenOrdersPanel;
class TForm1;

// The item search with its options panel, the open-orders list and the small panels of the
// order screen that lie over no panel of their own, for the life of the window. It also
// connects the order search, the stock panel and the product entry the window creates to the
// window's controls.
class SearchPanels : public QObject, public ItemSearchView {
    Q_OBJECT

  public:
    explicit SearchPanels(TForm1& form);

    // The item search holds the screen: a typed entry is being handled or its options are
    // listed, so an item it appends does not open the product entry again.
    bool Busy() const;

    ItemSearch Items;
    ComponentOptionsPanel* PainelOpcoesDeComponentes = nullptr;
    OpenOrdersPanel* Painel_Pedidos_Abertos = nullptr;
    CreditPanel* PainelCrediario = nullptr;
    ObservationField* DBEdit5 = nullptr;
    QMenu* PopupMenu1 = nullptr;  // of PainelPedidos
    QAction* Vertodosospedidosabertosnomomento1 = nullptr;

    // ItemSearchView.
    void EnableOrderButtons() override;
    void DisableOrderButtons() override;
    void EnableOrderFields() override;
    void HideProductEntry() override;
    void ReturnToProductEntry() override;
    void FocusItemsGrid() override;
    void FocusItemQuantity() override;
    void ShowComponentOptionsPanel() override;
    void HideComponentOptionsPanel() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ConnectOrderSearch();
    void ConnectItemSearch();
    void ConnectOrderPanel();
    void ConnectStockPanel();

    TForm1& form_;
    bool entering_ = false;
    // The window's Esc button while the order search, whose own it is then, shows.
    QAbstractButton* cancelBeforeSearch_ = nullptr;
};

// Creates them over the window, owned by it, and connects them.
SearchPanels* ConnectSearchPanels(TForm1& form);

}  // namespace velkoran
