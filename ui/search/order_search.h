#pragma once

#include "data/rules/order_search_rules.h"

#include <QString>
#include <functional>

namespace velkoran {

class TDM;
class TDM2;

// What the order search asks of the order screen and of its search panel (PainelPesqPedido3).
class OrderSearchView {
  public:
    virtual ~OrderSearchView() = default;
    virtual void DisableOrderButtons() {}
    virtual void EnableOrderButtons() {}
    virtual void DisableOrderFields() {}
    virtual void EnableOrderFields() {}
    // The panel at left 2, top 2, width 788, height 561 with GradePesqPedido3 showing and
    // EditNomePedido3 focused; or hidden.
    virtual void ShowSearchPanel() {}
    virtual void HideSearchPanel() {}
    // Painel_Aguarde at left 168, top 96, width 389, height 89, repainted; or hidden.
    virtual void ShowWait() {}
    virtual void HideWait() {}
    virtual void SetEditText(SearchEdit edit, const QString& text) { (void)edit, (void)text; }
    virtual void FocusEdit(SearchEdit edit) { (void)edit; }
    // GradePesqPaciente3 for the patient search, GradePesqPedido3 for the others.
    virtual void FocusResultGrid(bool patients) { (void)patients; }
    // BitBtn39 "< Esc> Abandonar / Voltar".
    virtual void FocusAbandonButton() {}
};

// Finding earlier orders in the central database (DM.PEDIDOS) and bringing one back into the
// work area with RestoreOrder.
class OrderSearch {
  public:
    OrderSearch(TDM& dm, TDM2& dm2, OrderSearchView& view) : dm_(dm), dm2_(dm2), view_(view) {}

    // The search field list (CamposPedidos), set at each activation of the main window.
    QString Columns;
    // The person-name normaliser of the order screen (FormatPersonName).
    std::function<QString(const QString&)> FormatPersonName;
    // The days field, read by every search.
    QString DaysText = QStringLiteral("365");

    // "Pes&quisar Pedidos": the reachability probe, then the panel. False when the central
    // database cannot be reached (both messages shown, the panel stays closed).
    bool BitBtn7Click();
    void ShowOrderSearchPanel();

    // The searches (Enter in their edits).
    void SearchClientName(const QString& text);
    void SearchPatient(const QString& text);
    void SearchOrderNumber(const QString& text);
    // Double click on GradePesqPedido3: the orders of the current row's client.
    void GradePesqPedido3DblClick();
    // Enter in a result grid: the current order into the work area, or back to the search's
    // own edit when nothing was found.
    void ResultGridEnter(SearchEdit searchOfGrid);
    // "OK - Fechar" and "Abandonar / Voltar".
    void BotSairPesqPedido3Click();
    void BitBtn39Click();

    // The last search field: each edit stores its word on exit; the days field returns there.
    void SearchEditExit(SearchEdit edit) { lastSearchWord_ = LastSearchWord(edit); }
    // Entering a search edit closes what the last search found.
    void CloseFound();
    void ReturnToLastSearchField();

  private:
    // Opens DM.PEDIDOS with the query; false when it gave no row or failed (failure shows
    // failureText, or the class and message with the client search's words when empty).
    bool Run(const OrderQuery& query, SearchEdit edit, bool patients, const QString& failure);

    TDM& dm_;
    TDM2& dm2_;
    OrderSearchView& view_;
    QString lastSearchWord_;
};

// The text shown when the central database cannot be reached: the path of its connection.
QString CentralDatabasePath(const TDM& dm);

}  // namespace velkoran
