#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <utility>
#include <vector>

namespace velkoran {

class TDataSetTableModel;

// Some fields of a dataset grid, in the grid's own order and with its own titles.
class GridColumns : public QAbstractTableModel {
    Q_OBJECT

  public:
    // columns: field name and title.
    GridColumns(TDataSetTableModel& source, std::vector<std::pair<QString, QString>> columns,
                QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A cell is edited as its field is in the dataset's own model.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    int SourceColumn(int column) const;

    TDataSetTableModel& source_;
    std::vector<std::pair<QString, QString>> columns_;
    int rowsBeforeReset_ = 0;
};

}  // namespace velkoran
