/*
 * Builds the window's side panels. The date panel and the two wait panels are made hidden at once,
 * while the date panel's calendar and the order search with its items grid are created only when
 * first asked for. A date or search-day value set earlier is kept in a member and applied at
 * creation, so it may be set before or after. OnBuilt runs after the order search is built,
 * letting the owner wire the new panel.
 */
#include "ui/form1/side_panels.h"

#include "data/modules/tdm.h"
#include "ui/late_panels.h"
#include "ui/search/dataset_grid.h"
#include "ui/widget_builder.h"

#include <QCalendarWidget>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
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
    p.BitBtn3 = makeButton(p.Painel_Data_Pedido, QStringLiteral("BitBtn3"), QStringLiteral("OK"),
                           {88, 182, 81, 27});
    return p;
}

QCalendarWidget* OrderDatePanel::MonthCalendar1() {
    // Made on the first call only; later calls return the same calendar.
    if (calendar_ == nullptr) {
        calendar_ = new QCalendarWidget(Painel_Data_Pedido);
        calendar_->setObjectName(QStringLiteral("MonthCalendar1"));
        calendar_->setGeometry(4, 4, 249, 172);
        calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        calendar_->show();
        // Tab still reaches the calendar just before "OK", where it was made at first.
        QWidget* before = BitBtn3->previousInFocusChain();
        // Controls that take no focus are skipped, so the calendar follows the last focusable
        // control before OK.
        while (before->focusPolicy() == Qt::NoFocus)
            before = before->previousInFocusChain();
        QWidget::setTabOrder(before, calendar_);
        // A date set before the calendar existed is applied now; with none set (invalid date_) the
        // calendar keeps its default.
        if (date_.isValid())
            calendar_->setSelectedDate(date_);
    }
    return calendar_;
}

void OrderDatePanel::SetDate(const QDate& date) {
    // Before the calendar exists the date waits in date_, so setting it never creates the
    // calendar.
    if (calendar_ != nullptr)
        calendar_->setSelectedDate(date);
    else
        date_ = date;
}

OrderSearchPanel::OrderSearchPanel(QWidget* form, TDM& dm, TDM2& dm2, QWidget* next)
    : form_(form), dm_(&dm), dm2_(&dm2), next_(next) {}

OrderSearchPanel3* OrderSearchPanel::PainelPesqPedido3() {
    // Each accessor builds the search on first use, so callers never get a null panel.
    Build();
    return panel_;
}

QTableView* OrderSearchPanel::DBGridItens3() {
    Build();
    return items_;
}

// Never builds the panel: one not built yet counts as not showing.
bool OrderSearchPanel::Showing() const {
    return panel_ != nullptr && panel_->isVisible();
}

void OrderSearchPanel::SetSearchDays(const QString& days) {
    // Like the date, the days wait in days_ until the panel is built.
    if (panel_ != nullptr)
        panel_->Edit7->setText(days);
    else
        days_ = days;
}

void OrderSearchPanel::Build() {
    if (panel_ != nullptr)
        return;
    panel_ = new OrderSearchPanel3(form_, *dm_, *dm2_);
    if (days_)
        panel_->Edit7->setText(*days_);
    // The items grid is a child of the form, not of the search panel, and starts hidden.
    items_ = makeGrid(form_, QStringLiteral("DBGridItens3"), {11, 448, 766, 107});
    ShowDataSetInGrid(*items_, dm_->DS_ITENS,
                      {{QStringLiteral("DESCRICAO"), QStringLiteral("Medicamento")},
                       {QStringLiteral("QDE"), QStringLiteral("Quant.")},
                       {QStringLiteral("UNIDADE"), QStringLiteral("Unid")},
                       {QStringLiteral("NUMLOTEMEDICAM"), QStringLiteral("Lote")},
                       {QStringLiteral("LABORATORIO"), QStringLiteral("Local")},
                       {QStringLiteral("DATAPROXPED"), QStringLiteral("Validade")}});
    items_->hide();
    PlaceAsBuiltBefore(next_, {panel_, items_});
    // Runs once per search panel, after the panel and grid are complete; an empty OnBuilt is
    // skipped.
    if (OnBuilt)
        OnBuilt(*panel_);
}

StockPanel buildStockPanel(QWidget* form, TDM& dm, TDM2& dm2) {
    auto* panel = new StockBatchPanel(form, dm, dm2);
    return {panel, panel->DBGrid1};
}

ClosingWaitPanel buildClosingWaitPanel(QWidget* form) {
    ClosingWaitPanel p;
    p.Painel_Aguarde_2 = hiddenPanel(form, "Painel_Aguarde_2", {5, 36, 783, 68});
    // The filled background lets the wait panel cover what lies under it.
    p.Painel_Aguarde_2->setAutoFillBackground(true);
    p.Label222 = makeLabel(p.Painel_Aguarde_2, QStringLiteral("Label222"), {}, {16, 10, 751, 20});
    QFont bold = p.Label222->font();
    bold.setBold(true);
    p.Label222->setFont(bold);
    p.Label239 = makeLabel(p.Painel_Aguarde_2, QStringLiteral("Label239"), {}, {16, 38, 751, 20});
    return p;
}

ReversalWaitPanel buildReversalWaitPanel(QWidget* form) {
    ReversalWaitPanel p;
    p.PainelFazendoEstorno = hiddenPanel(form, "PainelFazendoEstorno", {152, 152, 465, 105});
    p.PainelFazendoEstorno->setAutoFillBackground(true);
    QLabel* label = makeLabel(p.PainelFazendoEstorno, QStringLiteral("LabelFazendoEstorno"),
                              QStringLiteral("Fazendo o estorno do item no estoque. Aguarde..."),
                              {16, 42, 433, 20});
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return p;
}

ProductEntryPanel buildProductEntryPanel(QWidget* form) {
    auto* panel = new ItemEntryPanel(form);
    return {panel, panel->EditCodProd};
}

}  // namespace velkoran
