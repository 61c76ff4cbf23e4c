#pragma once

#include <QChar>
#include <QString>

namespace velkoran {

class TDM;
class TDM2;

// What the item search asks of the order screen.
class ItemSearchView {
  public:
    virtual ~ItemSearchView() = default;
    virtual void EnableOrderButtons() {}
    virtual void DisableOrderButtons() {}
    virtual void EnableOrderFields() {}
    // PainelPesqItem: hidden; or shown again with EditCodProd focused, so that a clerk told
    // that nothing was found can type again or leave with Esc.
    virtual void HideProductEntry() {}
    virtual void ReturnToProductEntry() {}
    // DBGridItens enabled and focused (DBNavigator2 when the grid cannot take the focus).
    virtual void FocusItemsGrid() {}
    // DBGridItens focused on the quantity of the current item.
    virtual void FocusItemQuantity() {}
    // PainelOpcoesDeComponentes (ComponentOptionsPanel): shown with its grid focused; or
    // moved aside and hidden.
    virtual void ShowComponentOptionsPanel() {}
    virtual void HideComponentOptionsPanel() {}
};

// The column lists the searches put between "select " and " from" (CamposComponen and
// CamposEstoq), set with the others at each activation of the main window.
struct ItemSearchColumns {
    QString Componen;
    QString Estoq;
};

// Adding an item to the current work-area order by product code or description: the key
// handling of EditCodProd, the code lookup in COMPONEN, the description search in the stock
// batches (DM.Estoq, shown by the options panel) and the confirmation of a stock option.
//
// While the options panel shows, the clerk counts as choosing an item already, so that the
// item appended on confirmation does not open the product entry again.
class ItemSearch {
  public:
    ItemSearch(TDM& dm, TDM2& dm2, ItemSearchView& view) : dm_(dm), dm2_(dm2), view_(view) {}

    ItemSearchColumns Columns;

    // EditCodProdKeyPress: true when the key is taken (Enter, Esc).
    bool EditCodProdKeyPress(QChar key, const QString& text);
    // A product code (at most 20 characters) looked up by DCB; true when found and copied
    // into the current item (edited when still without description, else a new one). A
    // product already on the order is refused with a message and the entry closed.
    bool LookupComponentByDCB(const QString& text);
    // Stock batches of group REV in "Almoxarifado" whose description holds the text, valid
    // after today and with balance, by description then validity; true when any is listed.
    bool SearchStockByDescription(const QString& text);
    // The chosen stock option becomes a posted item; a product already on the order is refused
    // with the message of the code lookup.
    void BotEnterOpCompClick();
    void BotcancOpCompClick();

  private:
    void BackToItems();
    // The entry panel closed as Esc closes it: the new item dropped, the screen usable again.
    void CancelEntry();
    // The product is on the order already: the clerk is told so and put on the quantity of its
    // item, which the message asks him to change; `closeEntry` closes the panels.
    void RefuseProductAgain(const QString& code, const QString& description,
                            void (ItemSearch::*closeEntry)());

    TDM& dm_;
    TDM2& dm2_;
    ItemSearchView& view_;
};

}  // namespace velkoran
