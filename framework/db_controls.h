#pragma once

#include <QObject>
#include <QString>

#include "framework/data_source.h"

class QComboBox;
class QLineEdit;

namespace velkoran {

// Binds a line edit to a field through a data source: it shows the field's display text, or
// its plain text while it has the focus, takes the field's edit mask, puts the dataset into
// edit mode when the user types (AutoEdit) and assigns the text to the field when editing
// finishes. Text that holds nothing but the mask's literals clears the field.
class TDBEditBinder : public QObject {
    Q_OBJECT

  public:
    TDBEditBinder(QLineEdit& edit, TDataSource& source, const QString& fieldName);
    ~TDBEditBinder() override;

    // Writes the typed text into the field now (also done when editing finishes).
    void UpdateRecord();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TField* Field() const;
    void Show();

    QLineEdit& edit_;
    TDataSource& source_;
    QString fieldName_;
    int observer_;
    bool typed_ = false;
};

// Binds a combo box to a field: the current text follows the field and a choice of the user
// (or text typed into an editable combo) goes to the field in edit mode.
class TDBComboBinder : public QObject {
    Q_OBJECT

  public:
    TDBComboBinder(QComboBox& combo, TDataSource& source, const QString& fieldName);
    ~TDBComboBinder() override;

  private:
    void Assign(const QString& text);
    void Show();

    QComboBox& combo_;
    TDataSource& source_;
    QString fieldName_;
    int observer_;
    bool showing_ = false;
};

}  // namespace velkoran
