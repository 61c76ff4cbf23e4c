#include "ui/form1/order_panel.h"

#include "ui/prescriber/prescriber_choices.h"
#include "ui/widget_builder.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace velkoran {

namespace {

// First, prior, next and last over the open orders; the data binding connects the buttons.
QWidget* buildNavigator(QWidget* parent) {
    auto* navigator = new QWidget(parent);
    navigator->setObjectName(QStringLiteral("DBNavigator2"));
    navigator->setGeometry(8, 404, 160, 28);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const char* const kButtons[][2] = {
        {"nbFirst", "|<"}, {"nbPrior", "<"}, {"nbNext", ">"}, {"nbLast", ">|"}};
    for (const auto& [name, caption] : kButtons) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        row->addWidget(button);
    }
    return navigator;
}

}  // namespace

OrderPanel buildOrderPanel(QWidget* form) {
    OrderPanel p;
    QFrame* panel = makePanel(form, QStringLiteral("PainelPedidos"), {0, 0, 624, 443});
    p.PainelPedidos = panel;

    p.Label23 =
        makeLabel(panel, QStringLiteral("Label23"), QStringLiteral("Pedido:"), {8, 10, 48, 17});
    p.LabelNumPedido = makeLabel(panel, QStringLiteral("LabelNumPedido"), {}, {58, 10, 110, 17});
    p.Label23->hide();
    p.LabelNumPedido->hide();
    makeLabel(panel, QStringLiteral("LabelTipo"), QStringLiteral("Tipo:"), {200, 10, 36, 17});
    p.DBComboBox5 = makeComboBox(panel, QStringLiteral("DBComboBox5"), {238, 6, 110, 23});
    p.DBComboBox5->addItems({"Pedido", "Orçam", "Cancel", "Repos"});
    p.LQdePed = makeLabel(panel, QStringLiteral("LQdePed"), {}, {420, 10, 196, 17});

    makeLabel(panel, QStringLiteral("LabelCliente"), QStringLiteral("Cliente:"), {8, 40, 60, 17});
    p.DBEdit1 = makeEdit(panel, QStringLiteral("DBEdit1"), {76, 36, 360, 23});
    makeLabel(panel, QStringLiteral("LabelMatricula"), QStringLiteral("Matrícula:"),
              {444, 40, 64, 17});
    p.DBEdit2 = makeEdit(panel, QStringLiteral("DBEdit2"), {512, 36, 104, 23});
    makeLabel(panel, QStringLiteral("LabelPaciente"), QStringLiteral("Paciente:"), {8, 68, 60, 17});
    p.DBEdit3 = makeEdit(panel, QStringLiteral("DBEdit3"), {76, 64, 360, 23});
    makeLabel(panel, QStringLiteral("LabelFonePaciente"), QStringLiteral("Fone:"),
              {444, 68, 64, 17});
    p.DBEdit4 = makeEdit(panel, QStringLiteral("DBEdit4"), {512, 64, 104, 23});

    makeLabel(panel, QStringLiteral("LabelPrescritor"), QStringLiteral("Prescritor:"),
              {8, 96, 64, 17});
    p.DBEditPedCRM = makeEdit(panel, QStringLiteral("DBEditPedCRM"), {76, 92, 80, 23});
    p.DBComboConselho = makeComboBox(panel, QStringLiteral("DBComboConselho"), {160, 92, 80, 23});
    p.DBComboConselho->addItems(OrderCouncilChoices());
    p.DBComboUFConselho =
        makeComboBox(panel, QStringLiteral("DBComboUFConselho"), {244, 92, 56, 23});
    p.DBComboUFConselho->addItems(CouncilStateChoices());
    p.DBEdit13 = makeEdit(panel, QStringLiteral("DBEdit13"), {304, 92, 312, 23});

    makeLabel(panel, QStringLiteral("LabelData"), QStringLiteral("Data:"), {8, 124, 60, 17});
    p.DBEdit14 = makeEdit(panel, QStringLiteral("DBEdit14"), {76, 120, 88, 23});
    p.DBEdit14->setReadOnly(true);
    p.DBEdit14->setMaxLength(10);
    p.SpeedButton1 = makeButton(panel, QStringLiteral("SpeedButton1"), QStringLiteral("..."),
                                {166, 120, 24, 23});
    makeLabel(panel, QStringLiteral("LabelVendedor"), QStringLiteral("Atendente:"),
              {200, 124, 70, 17});
    p.DBEdit18 = makeComboBox(panel, QStringLiteral("DBEdit18"), {272, 120, 200, 23});
    p.DBEdit18->setEditable(true);

    p.DBGridItens = makeGrid(panel, QStringLiteral("DBGridItens"), {8, 152, 608, 244});
    p.DBNavigator2 = buildNavigator(panel);
    return p;
}

}  // namespace velkoran
