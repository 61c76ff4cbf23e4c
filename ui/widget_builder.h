#pragma once

#include <QRect>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace velkoran {

// The windows are laid out with absolute positions and sizes, as they were designed. Each
// control gets its designed name as its object name, so tests and later code find it by name.

// A raised panel.
QFrame* makePanel(QWidget* parent, const QString& name, const QRect& geometry);
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& geometry);
QLineEdit* makeEdit(QWidget* parent, const QString& name, const QRect& geometry);
QComboBox* makeComboBox(QWidget* parent, const QString& name, const QRect& geometry);
QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption,
                  const QRect& geometry);
QTableView* makeGrid(QWidget* parent, const QString& name, const QRect& geometry);

}  // namespace velkoran
