#pragma once

#include <QAbstractTableModel>

class QTableView;

namespace velkoran {

class TDataSetTableModel;
class TDataSource;

// The prescriber dialogs' grid over MEDICOS: name, number, council, state, address and remark,
// under their captions, whatever the dataset's field order. The grid's current row and the
// dataset's cursor follow each other.
class PrescriberGridModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    PrescriberGridModel(TDataSource& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    TDataSetTableModel& Rows() const { return *rows_; }

  private:
    QModelIndex SourceIndex(const QModelIndex& index) const;

    TDataSetTableModel* rows_;
};

// Shows MEDICOS in the grid through a new model and ties the grid's current row to the cursor.
void ShowPrescribers(QTableView& grid, TDataSource& source);

}  // namespace velkoran
