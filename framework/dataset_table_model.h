#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "framework/data_source.h"

namespace velkoran {

// The rows of a client dataset for a QTableView, one column per visible field, through a data
// source. Cells show the field's display text; editing a cell moves the dataset to that row,
// puts it into edit mode and assigns the text to the field (the post happens as the dataset's
// owner decides). The model follows every change of the dataset.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit TDataSetTableModel(TDataSource& source, QObject* parent = nullptr);
    ~TDataSetTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The field shown in a column.
    TField* FieldAt(int column) const;

  signals:
    // The dataset's cursor moved to this row (-1 when there is none).
    void currentRowChanged(int row);

  private:
    void DataEvent(TDataEvent event);
    void Rebuild();

    TDataSource& source_;
    int observer_;
    std::vector<int> columns_;  // field index per column
    int rows_ = 0;
};

}  // namespace velkoran
