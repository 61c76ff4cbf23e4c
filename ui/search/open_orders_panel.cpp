/*
 * Builds the "Pedidos abertos" panel, whose grid shows DM2's DS_PEDIDOS. Its pop-up menu has one
 * action, which hands the current order to List.TakeOver. The "Voltar" button closes List and
 * hides the panel. ShowList has List load the given columns, then puts the panel back in its fixed
 * place on top. The panel is hidden once it is built, so nothing shows until ShowList is called.
 */
#include "ui/search/open_orders_panel.h"

#include "data/modules/tdm2.h"
#include "ui/search/dataset_grid.h"
#include "ui/widget_builder.h"

#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

OpenOrdersPanel::OpenOrdersPanel(QWidget* parent, TDM2& dm2) : QFrame(parent), List(dm2) {
    setObjectName(QStringLiteral("Painel_Pedidos_Abertos"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setGeometry(5, 2, 784, 543);
    makeLabel(this, QStringLiteral("LabelPedidosAbertos"), QStringLiteral("Pedidos abertos"),
              {8, 6, 300, 17});
    DBGrid4 = makeGrid(this, QStringLiteral("DBGrid4"), {8, 28, 768, 466});
    ShowDataSetInGrid(*DBGrid4, dm2.DS_PEDIDOS,
                      {{QStringLiteral("VENDEDOR"), QStringLiteral("Atendente")},
                       {QStringLiteral("ESTACAO"), QStringLiteral("Estação ")},
                       {QStringLiteral("NPEDIDO"), QStringLiteral("N. Pedido ")},
                       {QStringLiteral("TIPOPEDIDO"), QStringLiteral("Tipo ")},
                       {QStringLiteral("DATAPEDIDO"), QStringLiteral("Data ")},
                       {QStringLiteral("HORAPEDIDO"), QStringLiteral("Hora ")},
                       {QStringLiteral("NOME"), QStringLiteral("Cliente ")}});
    BitBtn41 =
        makeButton(this, QStringLiteral("BitBtn41"), QStringLiteral("Voltar"), {352, 504, 81, 27});
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    razerestepedidoparaminhareadetrabalho1 =
        PopupMenu2->addAction(QStringLiteral("Trazer este pedido para minha área de trabalho"));
    DBGrid4->setContextMenuPolicy(Qt::CustomContextMenu);
    // customContextMenuRequested gives the point in the viewport's coordinates. It is mapped from
    // the viewport, not the grid, so that the menu opens under the cursor.
    connect(DBGrid4, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(DBGrid4->viewport()->mapToGlobal(at)); });
    connect(razerestepedidoparaminhareadetrabalho1, &QAction::triggered, this,
            [this] { List.TakeOver(); });
    connect(BitBtn41, &QPushButton::clicked, this, [this] {
        List.Close();
        hide();
    });
    hide();
}

void OpenOrdersPanel::ShowList(const QString& columns) {
    List.Show(columns);
    // The geometry is set again each time the panel is shown, so it always returns to the same 784
    // by 543 area. raise puts it above its sibling widgets.
    setGeometry(5, 2, 784, 543);
    show();
    raise();
}

}  // namespace velkoran
