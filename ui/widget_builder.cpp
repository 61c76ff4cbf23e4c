/*
 * Creates the screens' controls under the given parent, so Qt's parent ownership deletes them,
 * each with its object name set and placed at an absolute rectangle. makePanel also gives its
 * frame a raised panel shape and a filled background. Every maker goes through place, which sets
 * the name, then the geometry, and returns the same pointer.
 */
#include "ui/widget_builder.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace velkoran {

namespace {

// Templated on the widget type so that each maker gets back its concrete pointer without a cast.
template <typename Widget>
Widget* place(Widget* widget, const QString& name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

}  // namespace

QFrame* makePanel(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* panel = place(new QFrame(parent), name, geometry);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    panel->setAutoFillBackground(true);
    return panel;
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry) {
    return place(new QPushButton(caption, parent), name, geometry);
}

QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& geometry) {
    return place(new QLineEdit(parent), name, geometry);
}

QComboBox* makeComboBox(QWidget* parent, const QString& name, const QRect& geometry) {
    return place(new QComboBox(parent), name, geometry);
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption,
                  const QRect& geometry) {
    return place(new QLabel(caption, parent), name, geometry);
}

QTableView* makeGrid(QWidget* parent, const QString& name, const QRect& geometry) {
    return place(new QTableView(parent), name, geometry);
}

}  // namespace velkoran
