#pragma once

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace velkoran {

// The small panels that open over the order screen when needed; all start hidden.

// Calendar for the order date.
struct OrderDatePanel {
    QFrame* Painel_Data_Pedido = nullptr;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QPushButton* BitBtn3 = nullptr;
};
OrderDatePanel buildOrderDatePanel(QWidget* form);

// Search of orders by client, number or patient within a number of days (Edit7).
struct OrderSearchPanel {
    QFrame* PainelPesqPedido3 = nullptr;
    QLineEdit* EditNomePedido3 = nullptr;
    QLineEdit* EditCodPedido3 = nullptr;
    QLineEdit* EditNomePaciente = nullptr;
    QLineEdit* Edit7 = nullptr;
    QTableView* GradePesqPedido3 = nullptr;
    QTableView* GradePesqConv3 = nullptr;
    QTableView* DBGridItens3 = nullptr;  // items of the order found, below the panel
};
OrderSearchPanel buildOrderSearchPanel(QWidget* form);

// Stock batches of the current item's product.
struct StockPanel {
    QFrame* Painel_Estoque = nullptr;
    QTableView* DBGrid1 = nullptr;
};
StockPanel buildStockPanel(QWidget* form);

// Product entry for a new item.
struct ProductEntryPanel {
    QFrame* PainelPesqItem = nullptr;
    QLineEdit* EditCodProd = nullptr;
};
ProductEntryPanel buildProductEntryPanel(QWidget* form);

}  // namespace velkoran
