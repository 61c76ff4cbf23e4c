#pragma once

#include "ui/search/item_entry_panel.h"
#include "ui/search/order_search_panel.h"
#include "ui/search/small_panels.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace velkoran {

class TDM;
class TDM2;

// The small panels that open over the order screen when needed; all start hidden. The search
// and stock panels are those of ui/search; these are the controls the screen reaches in them.

// Calendar for the order date. The calendar itself is made on first use: looking up its
// navigation icons costs the program's start more than all the other panels together.
struct OrderDatePanel {
    QFrame* Painel_Data_Pedido = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QCalendarWidget* MonthCalendar1();
    // The calendar's date; one not made yet takes it when it is made, so that opening an order
    // does not make it.
    void SetDate(const QDate& date);

  private:
    QCalendarWidget* calendar_ = nullptr;
    QDate date_;
};
OrderDatePanel buildOrderDatePanel(QWidget* form);

// The order search, with the grid of the found order's items that shows below it. Both are
// built the first time they are needed, just before `next`, the panel built after them.
class OrderSearchPanel {
  public:
    OrderSearchPanel() = default;
    OrderSearchPanel(QWidget* form, TDM& dm, TDM2& dm2, QWidget* next);

    OrderSearchPanel3* PainelPesqPedido3();
    QTableView* DBGridItens3();
    // On the screen now; never before the panel is built.
    bool Showing() const;
    // The days the search looks back by default, kept for the panel until it is built.
    void SetSearchDays(const QString& days);
    // Run once the panel is built, to connect it to the rest of the screen.
    std::function<void(OrderSearchPanel3&)> OnBuilt;

  private:
    void Build();

    QWidget* form_ = nullptr;
    TDM* dm_ = nullptr;
    TDM2* dm2_ = nullptr;
    QWidget* next_ = nullptr;
    std::optional<QString> days_;
    OrderSearchPanel3* panel_ = nullptr;
    QTableView* items_ = nullptr;
};

// Stock batches of the current item's product.
struct StockPanel {
    StockBatchPanel* Painel_Estoque = nullptr;
    QTableView* DBGrid1 = nullptr;
};
StockPanel buildStockPanel(QWidget* form, TDM& dm, TDM2& dm2);

// The close of an order into the central database tells what it is doing.
struct ClosingWaitPanel {
    QFrame* Painel_Aguarde_2 = nullptr;
    QLabel* Label222 = nullptr;  // the order being closed
    QLabel* Label239 = nullptr;  // the step under way
};
ClosingWaitPanel buildClosingWaitPanel(QWidget* form);

// The stock of a deleted item is being put back.
struct ReversalWaitPanel {
    QFrame* PainelFazendoEstorno = nullptr;
};
ReversalWaitPanel buildReversalWaitPanel(QWidget* form);

// Product entry for a new item.
struct ProductEntryPanel {
    ItemEntryPanel* PainelPesqItem = nullptr;
    QLineEdit* EditCodProd = nullptr;
    // The opening for the item being added refused it: the order is one of compounded
    // formulas.
    bool Refused = false;
};
ProductEntryPanel buildProductEntryPanel(QWidget* form);

}  // namespace velkoran
