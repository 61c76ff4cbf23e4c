/*
 * Builds the hidden item-entry panel, with a bold caption over one line edit, and filters that
 * edit's events. A focus change made by the clerk clears the edit. Esc is claimed before window
 * shortcuts. Enter and Esc are passed to OnKeyPress as characters 13 and 27, together with the
 * edit's current text; other keys reach the edit as usual.
 */
#include "ui/search/item_entry_panel.h"

#include "ui/clerk_input.h"
#include "ui/widget_builder.h"

#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace velkoran {

namespace {

constexpr QChar kEnter = QChar(13);
constexpr QChar kEscape = QChar(27);

}  // namespace

ItemEntryPanel::ItemEntryPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PainelPesqItem"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setGeometry(104, 85, 585, 176);
    QLabel* caption = makeLabel(this, QStringLiteral("LabelPesqItem"),
                                QStringLiteral("Identificação do Medicamento"), {16, 12, 553, 24});
    QFont bold = caption->font();
    bold.setBold(true);
    // The caption is 1.25 times the default point size, so 9 points becomes 11.25.
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    caption->setFont(bold);
    makeLabel(this, QStringLiteral("LabelCodProd"),
              QStringLiteral("Código de Barras ou Descrição do Produto"), {16, 60, 553, 17});
    EditCodProd = makeEdit(this, QStringLiteral("EditCodProd"), {16, 80, 553, 28});
    EditCodProd->installEventFilter(this);
    hide();
}

bool ItemEntryPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched != EditCodProd)
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn: {
            // Coming back from a message box or a pop-up is no entering of the edit.
            if (FocusMovedByClerk(event))
                EditCodProd->clear();
            break;
        }
        case QEvent::ShortcutOverride:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Accepting ShortcutOverride keeps Esc from firing a window shortcut, and it then
                // arrives as the KeyPress handled below.
                event->accept();
                return true;
            }
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Only Enter and Esc map to a character; any other key leaves typed null and reaches
            // the edit unfiltered.
            const QChar typed = IsEnterKey(key)         ? kEnter
                                : key == Qt::Key_Escape ? kEscape
                                                        : QChar();
            // An unset OnKeyPress, or one that returns false, lets the key through to the edit.
            if (!typed.isNull() && OnKeyPress && OnKeyPress(typed, EditCodProd->text()))
                return true;
            break;
        }
        default:
            break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace velkoran
