/*
 * Builds the options panel: a grid over the stock search results, with Enter and Esc buttons wired
 * to ItemSearch's confirm and cancel handlers. The panel starts hidden at x 750. ShowOptions moves
 * it to x 8, raises it and focuses the grid; HideOptions puts it back at x 750. An event filter on
 * the grid turns typed keys into clicks on those buttons, so keyboard and mouse take the same
 * path.
 */
#include "ui/search/component_options_panel.h"

#include "data/rules/item_rules.h"
#include "ui/clerk_input.h"
#include "ui/search/dataset_grid.h"
#include "ui/search/item_search.h"
#include "ui/widget_builder.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

ComponentOptionsPanel::ComponentOptionsPanel(QWidget* parent, TDataSource& stock,
                                             ItemSearch& search)
    : QFrame(parent) {
    setObjectName(QStringLiteral("PainelOpcoesDeComponentes"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    // The same x that HideOptions moves it back to.
    setGeometry(750, 33, 799, 500);
    makeLabel(this, QStringLiteral("LabelOpComp"), QStringLiteral("Produtos mais próximos"),
              {8, 6, 400, 17});
    GradeOpComponentes = makeGrid(this, QStringLiteral("GradeOpComponentes"), {8, 28, 783, 420});
    GradeOpComponentes->setToolTip(QStringLiteral("Selecione o produto desejado e tecle <ENTER>"));
    // Field name, then title; column 0 is DESCRICAO, the column ShowOptions widens.
    ShowDataSetInGrid(*GradeOpComponentes, stock,
                      {{QStringLiteral("DESCRICAO"), QStringLiteral("Produto")},
                       {QStringLiteral("SALDOCORRENTE"), QStringLiteral("Estoque")},
                       {QStringLiteral("UNID"), QStringLiteral("Unid")},
                       {QStringLiteral("VALIDADE"), QStringLiteral("Validade")},
                       {QStringLiteral("LOTE"), QStringLiteral("Lote")},
                       {QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante")},
                       {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor")}});
    GradeOpComponentes->setWordWrap(false);
    makeLabel(this, QStringLiteral("LabelConfirma"), QStringLiteral("Confirma"),
              {300, 458, 60, 17});
    BotEnterOpComp = makeButton(this, QStringLiteral("BotEnterOpComp"), QStringLiteral("Enter"),
                                {364, 454, 75, 27});
    makeLabel(this, QStringLiteral("LabelCancela"), QStringLiteral("Cancela"), {460, 458, 60, 17});
    BotcancOpComp = makeButton(this, QStringLiteral("BotcancOpComp"), QStringLiteral("Esc"),
                               {524, 454, 75, 27});
    // search is captured by reference, so the ItemSearch must outlive these buttons.
    connect(BotEnterOpComp, &QPushButton::clicked, this,
            [&search] { search.BotEnterOpCompClick(); });
    connect(BotcancOpComp, &QPushButton::clicked, this, [&search] { search.BotcancOpCompClick(); });
    // The panel sees the grid's key events before the grid does.
    GradeOpComponentes->installEventFilter(this);
    hide();
}

void ComponentOptionsPanel::ShowOptions() {
    setGeometry(8, 33, 799, 500);
    // The product's name is what the clerk chooses by.
    GradeOpComponentes->setColumnWidth(0, 300);
    show();
    raise();
    // setFocus is tried only when the grid can take it.
    if (GradeOpComponentes->isEnabled() && GradeOpComponentes->isVisible())
        GradeOpComponentes->setFocus();
}

void ComponentOptionsPanel::HideOptions() {
    // Only x goes back to 750; y keeps its value.
    move(750, y());
    hide();
}

bool ComponentOptionsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Events of any other object pass to the base filter unchanged.
    if (watched != GradeOpComponentes)
        return QFrame::eventFilter(watched, event);
    // Esc in the grid is the grid's own key, not the window's cancel shortcut.
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Accepting ShortcutOverride keeps a window shortcut from taking Esc, so Esc arrives as a
        // KeyPress and goes through OptionsGridAction below.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QString typed = key->text();
    // Return and keypad Enter both become character 13; other keys keep their text, which is empty
    // for arrows, so arrows go on to the grid.
    if (IsEnterKey(key->key()))
        typed = QString(QChar(13));
    switch (OptionsGridAction(typed)) {
        case OptionsAction::None:
            return QFrame::eventFilter(watched, event);
        case OptionsAction::Confirm:
            // click() runs the same connection as a mouse click.
            BotEnterOpComp->click();
            return true;
        case OptionsAction::Cancel:
            BotcancOpComp->click();
            return true;
    }
    // Reached only for a value outside the three actions.
    return false;
}

}  // namespace velkoran
