#include "ui/form1/side_panels.h"

#include "ui/widget_builder.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

QFrame* hiddenPanel(QWidget* form, const char* name, const QRect& geometry) {
    QFrame* panel = makePanel(form, QString::fromLatin1(name), geometry);
    panel->hide();
    return panel;
}

}  // namespace

OrderDatePanel buildOrderDatePanel(QWidget* form) {
    OrderDatePanel p;
    p.Painel_Data_Pedido = hiddenPanel(form, "Painel_Data_Pedido", {0, 0, 257, 217});
    p.MonthCalendar1 = new QCalendarWidget(p.Painel_Data_Pedido);
    p.MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    p.MonthCalendar1->setGeometry(4, 4, 249, 172);
    p.BitBtn3 = makeButton(p.Painel_Data_Pedido, QStringLiteral("BitBtn3"), QStringLiteral("OK"),
                           {88, 182, 81, 27});
    return p;
}

OrderSearchPanel buildOrderSearchPanel(QWidget* form) {
    OrderSearchPanel p;
    QFrame* panel = hiddenPanel(form, "PainelPesqPedido3", {0, 0, 624, 443});
    p.PainelPesqPedido3 = panel;
    makeLabel(panel, QStringLiteral("LabelNomePedido3"), QStringLiteral("Cliente:"),
              {8, 12, 60, 17});
    p.EditNomePedido3 = makeEdit(panel, QStringLiteral("EditNomePedido3"), {72, 8, 260, 23});
    makeLabel(panel, QStringLiteral("LabelCodPedido3"), QStringLiteral("Pedido:"),
              {340, 12, 50, 17});
    p.EditCodPedido3 = makeEdit(panel, QStringLiteral("EditCodPedido3"), {392, 8, 100, 23});
    makeLabel(panel, QStringLiteral("LabelNomePaciente"), QStringLiteral("Paciente:"),
              {8, 40, 60, 17});
    p.EditNomePaciente = makeEdit(panel, QStringLiteral("EditNomePaciente"), {72, 36, 260, 23});
    makeLabel(panel, QStringLiteral("LabelDias"), QStringLiteral("Dias:"), {500, 12, 40, 17});
    p.Edit7 = makeEdit(panel, QStringLiteral("Edit7"), {544, 8, 72, 23});
    p.GradePesqPedido3 = makeGrid(panel, QStringLiteral("GradePesqPedido3"), {8, 68, 608, 367});
    p.GradePesqConv3 = makeGrid(panel, QStringLiteral("GradePesqConv3"), {8, 68, 608, 367});
    p.GradePesqConv3->hide();
    p.DBGridItens3 = makeGrid(form, QStringLiteral("DBGridItens3"), {11, 448, 766, 107});
    p.DBGridItens3->hide();
    return p;
}

StockPanel buildStockPanel(QWidget* form) {
    StockPanel p;
    p.Painel_Estoque = hiddenPanel(form, "Painel_Estoque", {5, 282, 784, 276});
    p.DBGrid1 = makeGrid(p.Painel_Estoque, QStringLiteral("DBGrid1"), {4, 4, 776, 268});
    return p;
}

ProductEntryPanel buildProductEntryPanel(QWidget* form) {
    ProductEntryPanel p;
    p.PainelPesqItem = hiddenPanel(form, "PainelPesqItem", {104, 85, 585, 176});
    makeLabel(p.PainelPesqItem, QStringLiteral("LabelCodProd"), QStringLiteral("Produto:"),
              {8, 12, 60, 17});
    p.EditCodProd = makeEdit(p.PainelPesqItem, QStringLiteral("EditCodProd"), {72, 8, 200, 23});
    return p;
}

}  // namespace velkoran
