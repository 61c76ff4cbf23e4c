/*
 * Fits panels built late into a window's stacking and Tab order. PlaceAsBuiltBefore walks back
 * from `next` to the last widget that takes focus, then chains each panel's focusable widgets
 * after it, one panel after another.
 */
#include "ui/late_panels.h"

#include <QList>
#include <QWidget>

namespace velkoran {

namespace {

bool TakesFocus(const QWidget* widget) {
    return widget->focusPolicy() != Qt::NoFocus;
}

// The panel and its descendants that take the focus, in their Tab order.
QList<QWidget*> FocusableWidgets(QWidget* panel) {
    QList<QWidget*> widgets;
    QWidget* widget = panel;
    // The focus chain is circular, so the walk ends when it comes back to the panel, keeping only
    // the panel and its descendants.
    do {
        if ((widget == panel || panel->isAncestorOf(widget)) && TakesFocus(widget))
            widgets << widget;
        widget = widget->nextInFocusChain();
    } while (widget != panel);
    return widgets;
}

}  // namespace

void PlaceAsBuiltBefore(QWidget* next, std::initializer_list<QWidget*> panels) {
    QWidget* previous = next->previousInFocusChain();
    // If no widget before it takes focus, the walk ends on next itself.
    while (!TakesFocus(previous) && previous != next)
        previous = previous->previousInFocusChain();
    for (QWidget* panel : panels) {
        panel->stackUnder(next);
        for (QWidget* widget : FocusableWidgets(panel)) {
            QWidget::setTabOrder(previous, widget);
            previous = widget;
        }
    }
}

}  // namespace velkoran
