#pragma once

#include "data/rules/open_orders.h"

#include <QFrame>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace velkoran {

class TDM2;

// Painel_Pedidos_Abertos, "Pedidos abertos": every open order of the work areas in DBGrid4,
// with the pop-up PopupMenu2 that takes one over and BitBtn41 "Voltar".
class OpenOrdersPanel : public QFrame {
    Q_OBJECT

  public:
    OpenOrdersPanel(QWidget* parent, TDM2& dm2);

    // "Ver todos os pedidos abertos no momento"; columns is CamposPedidos.
    void ShowList(const QString& columns);

    OpenOrdersList List;
    QTableView* DBGrid4 = nullptr;
    QPushButton* BitBtn41 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* razerestepedidoparaminhareadetrabalho1 = nullptr;
};

}  // namespace velkoran
