/*
 * Builds the hidden FAO panel at a fixed position. It has a scale combo offering LM, D and CH, two
 * potency edits that start at "36" and "3", and the OK and Cancelar buttons. The panel filters key
 * presses on the two potency edits so that Enter moves the focus on.
 */
#include "ui/print/fao_panel.h"

#include "ui/clerk_input.h"
#include "ui/widget_builder.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velkoran {

FaoPanel::FaoPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Painel_FAO"));
    setGeometry(200, 74, 370, 280);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    Panel4 = makeLabel(this, QStringLiteral("Panel4"), QStringLiteral("Especificação do FAO"),
                       {2, 2, 366, 28});
    Panel4->setAlignment(Qt::AlignCenter);
    Panel4->setFrameShape(QFrame::Panel);
    makeLabel(this, QStringLiteral("LabelEscala"), QStringLiteral("Escala"), {24, 48, 160, 20});
    CB_Escala = makeComboBox(this, QStringLiteral("CB_Escala"), {200, 46, 140, 24});
    CB_Escala->addItems({QStringLiteral("LM"), QStringLiteral("D"), QStringLiteral("CH")});
    makeLabel(this, QStringLiteral("LabelPotencia1"), QStringLiteral("Potência da sequência1"),
              {24, 98, 170, 20});
    Potencia1 = makeEdit(this, QStringLiteral("Potencia1"), {200, 96, 140, 24});
    Potencia1->setText(QStringLiteral("36"));
    makeLabel(this, QStringLiteral("LabelPotencia2"), QStringLiteral("Potência da sequência 2"),
              {24, 148, 170, 20});
    Potencia2 = makeEdit(this, QStringLiteral("Potencia2"), {200, 146, 140, 24});
    Potencia2->setText(QStringLiteral("3"));
    BitBtn4 = makeButton(this, QStringLiteral("BitBtn4"), QStringLiteral("OK"), {70, 220, 100, 33});
    BitBtn8 = makeButton(this, QStringLiteral("BitBtn8"), QStringLiteral("Cancelar"),
                         {200, 220, 100, 33});
    // The panel filters events for both potency edits. Enter is the only key it acts on; every
    // other event goes to QFrame's own filter.
    Potencia1->installEventFilter(this);
    Potencia2->installEventFilter(this);
    hide();
}

bool FaoPanel::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == Potencia1 || watched == Potencia2) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the Enter key, so the edit never handles it and the focus moves
        // to the next child in tab order. For example, Enter in Potencia1 goes to the next control
        // in tab order.
        if (IsEnterKey(key)) {
            focusNextChild();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace velkoran
