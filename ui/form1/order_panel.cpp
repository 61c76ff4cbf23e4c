/*
 * Builds the order screen: a 624-wide panel holding the header fields, the items grid and a
 * four-button navigator. The build runs in two steps. buildOrderPanel creates the widgets.
 * bindOrderNavigator then looks up the navigator's buttons by object name and ties each one to a
 * move over the orders source. The names set in buildNavigator must therefore match the names
 * bindOrderNavigator searches for.
 */
#include "ui/form1/order_panel.h"

#include "data/rules/prescriber_choices.h"
#include "framework/db_navigator.h"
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

// First, prior, next and last over the open orders; bindOrderNavigator connects the buttons.
QWidget* buildNavigator(QWidget* parent) {
    // The navigator sits at y 404, just below the items grid, which ends at 166 + 230 = 396.
    auto* navigator = new QWidget(parent);
    navigator->setObjectName(QStringLiteral("DBNavigator2"));
    navigator->setGeometry(8, 404, 160, 28);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // These object names are the keys bindOrderNavigator passes to findChild. Renaming a button
    // here breaks its binding unless the name in bindOrderNavigator changes with it.
    const char* const kButtons[][2] = {
        {"nbFirst", "|<"}, {"nbPrior", "<"}, {"nbNext", ">"}, {"nbLast", ">|"}};
    for (const auto& [name, caption] : kButtons) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        // With zero margins and spacing, the four expanding buttons share the 160-pixel width,
        // about 40 pixels each.
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // A click takes the focus, as the other buttons' do: a value still being typed into
        // the items grid goes to its item before another order is shown.
        button->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(button);
    }
    return navigator;
}

}  // namespace

OrderPanel buildOrderPanel(QWidget* form) {
    OrderPanel p;
    // The panel ends at x 624, and the order buttons' column starts at 632, which leaves 8 pixels
    // between them.
    QFrame* panel = makePanel(form, QStringLiteral("PainelPedidos"), {0, 0, 624, 443});
    p.PainelPedidos = panel;

    p.Label23 =
        makeLabel(panel, QStringLiteral("Label23"), QStringLiteral("Pedido:"), {8, 10, 48, 17});
    p.LabelNumPedido = makeLabel(panel, QStringLiteral("LabelNumPedido"), {}, {58, 10, 110, 17});
    // The order number and its caption start hidden. ShowHeading and ShowOrderState show them only
    // when the order has a number.
    p.Label23->hide();
    p.LabelNumPedido->hide();
    makeLabel(panel, QStringLiteral("LabelTipo"), QStringLiteral("Tipo:"), {200, 10, 36, 17});
    p.DBComboBox5 = makeComboBox(panel, QStringLiteral("DBComboBox5"), {238, 6, 110, 23});
    // These are the initial type choices. ShowHeading replaces them whenever a heading carries its
    // own list.
    p.DBComboBox5->addItems({"Pedido", "Orçam", "Cancel", "Repos"});
    p.LQdePed = makeLabel(panel, QStringLiteral("LQdePed"), {}, {420, 10, 196, 17});

    // Alt+U, the label's accelerator, takes the clerk to the health unit.
    p.Label1 = makeLabel(panel, QStringLiteral("Label1"), QStringLiteral("&Unidade de saúde"),
                         {8, 40, 112, 17});
    p.DBEdit1 = makeEdit(panel, QStringLiteral("DBEdit1"), {122, 36, 236, 23});
    p.Label1->setBuddy(p.DBEdit1);
    makeLabel(panel, QStringLiteral("LabelMatricula"), QStringLiteral("Número do leito"),
              {364, 40, 152, 17});
    p.DBEdit2 = makeEdit(panel, QStringLiteral("DBEdit2"), {518, 36, 98, 23});
    makeLabel(panel, QStringLiteral("LabelPaciente"), QStringLiteral("Nome do paciente"),
              {8, 68, 112, 17});
    p.DBEdit3 = makeEdit(panel, QStringLiteral("DBEdit3"), {122, 64, 236, 23});
    makeLabel(panel, QStringLiteral("LabelFonePaciente"),
              QStringLiteral("ID / Telefone do paciente"), {364, 68, 152, 17});
    p.DBEdit4 = makeEdit(panel, QStringLiteral("DBEdit4"), {518, 64, 98, 23});

    // The prescriber's four fields under their captions; Alt+O takes the clerk to the number.
    QLabel* registration = makeLabel(panel, QStringLiteral("LabelCRM"),
                                     QStringLiteral("Nº Registr&o"), {8, 92, 90, 15});
    makeLabel(panel, QStringLiteral("LabelConselho"), QStringLiteral("Conselho"),
              {102, 92, 80, 15});
    makeLabel(panel, QStringLiteral("LabelUFConselho"), QStringLiteral("U.F."), {186, 92, 56, 15});
    makeLabel(panel, QStringLiteral("LabelMedico"), QStringLiteral("Profissional de saúde"),
              {246, 92, 200, 15});
    p.DBEditPedCRM = makeEdit(panel, QStringLiteral("DBEditPedCRM"), {8, 108, 90, 23});
    registration->setBuddy(p.DBEditPedCRM);
    p.DBComboConselho = makeComboBox(panel, QStringLiteral("DBComboConselho"), {102, 108, 80, 23});
    // The council combo is filled from OrderCouncilChoices, and the state combo from
    // CouncilStateChoices.
    p.DBComboConselho->addItems(OrderCouncilChoices());
    p.DBComboUFConselho =
        makeComboBox(panel, QStringLiteral("DBComboUFConselho"), {186, 108, 56, 23});
    p.DBComboUFConselho->addItems(CouncilStateChoices());
    p.DBEdit13 = makeEdit(panel, QStringLiteral("DBEdit13"), {246, 108, 370, 23});

    makeLabel(panel, QStringLiteral("LabelData"), QStringLiteral("Data Pedido/Entrega"),
              {8, 140, 124, 17});
    p.DBEdit14 = makeEdit(panel, QStringLiteral("DBEdit14"), {134, 136, 88, 23});
    // The clerk cannot type into the date field.
    p.DBEdit14->setReadOnly(true);
    p.DBEdit14->setMaxLength(10);
    p.SpeedButton1 = makeButton(panel, QStringLiteral("SpeedButton1"), QStringLiteral("..."),
                                {224, 136, 24, 23});
    makeLabel(panel, QStringLiteral("LabelVendedor"), QStringLiteral("Responsável"),
              {258, 140, 80, 17});
    p.DBEdit18 = makeComboBox(panel, QStringLiteral("DBEdit18"), {340, 136, 200, 23});
    // The seller combo is editable, so the clerk may type a name that is not in the list.
    // OrderScreenView::Activity reads whatever text is current as the attendant.
    p.DBEdit18->setEditable(true);

    // The grid spans y 166 to 396, under the date row that ends at 159.
    p.DBGridItens = makeGrid(panel, QStringLiteral("DBGridItens"), {8, 166, 608, 230});
    p.DBNavigator2 = buildNavigator(panel);
    return p;
}

void bindOrderNavigator(const OrderPanel& panel, TDataSource& orders) {
    // The binder moves the given orders source when one of its bound buttons is pressed.
    auto* navigator = new TDBNavigatorBinder(orders, panel.DBNavigator2);
    const std::pair<const char*, TNavigateBtn> kButtons[] = {{"nbFirst", TNavigateBtn::nbFirst},
                                                             {"nbPrior", TNavigateBtn::nbPrior},
                                                             {"nbNext", TNavigateBtn::nbNext},
                                                             {"nbLast", TNavigateBtn::nbLast}};
    for (const auto& [name, button] : kButtons) {
        // The lookup finds each button by the name buildNavigator gave it.
        navigator->Bind(button,
                        panel.DBNavigator2->findChild<QToolButton*>(QString::fromLatin1(name)));
    }
}

}  // namespace velkoran
