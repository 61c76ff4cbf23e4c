/*
 * Presents a client dataset's rows to Qt item views through a data source subscription. The column
 * list and row count are rebuilt on state or dataset changes, only the current row is repainted on
 * record changes, and the cursor's row is reported after every event. Cell values come from
 * RowValue, so a pending edit shows in its row. Edits go through the dataset's Edit and the
 * field's setters.
 */
#include "framework/dataset_table_model.h"

namespace velkoran {

TDataSetTableModel::TDataSetTableModel(TDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    observer_ = source_.Subscribe([this](TDataEvent event) { DataEvent(event); });
    Rebuild();
}

TDataSetTableModel::~TDataSetTableModel() {
    // The data source must outlive the model, which unsubscribes from it here.
    source_.Unsubscribe(observer_);
}

void TDataSetTableModel::Rebuild() {
    beginResetModel();
    columns_.clear();
    rows_ = 0;
    TClientDataSet* dataSet = source_.DataSet();
    if (dataSet != nullptr && dataSet->Active()) {
        for (int i = 0; i < dataSet->FieldCount(); ++i) {
            // Only visible fields get a column, so a column number maps through columns_ to a
            // field index. A closed or missing dataset gives no rows or columns.
            if (dataSet->Fields(i).Visible) {
                columns_.push_back(i);
            }
        }
        rows_ = dataSet->RecordCount();
    }
    endResetModel();
}

void TDataSetTableModel::DataEvent(TDataEvent event) {
    TClientDataSet* dataSet = source_.DataSet();
    switch (event) {
        // A record change touches only the current row: at RecNo 3, row 2 is repainted across all
        // of its columns.
        case TDataEvent::deRecordChange:
            if (dataSet != nullptr && dataSet->RecNo() > 0 && !columns_.empty()) {
                const int row = dataSet->RecNo() - 1;
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
            break;
        // A scroll changes no cell; the row change is signalled below.
        case TDataEvent::deScroll:
            break;
        case TDataEvent::deStateChange:
        case TDataEvent::deDataSetChange:
            Rebuild();
            break;
    }
    emit currentRowChanged(dataSet != nullptr && dataSet->Active() ? dataSet->RecNo() - 1 : -1);
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

TField* TDataSetTableModel::FieldAt(int column) const {
    TClientDataSet* dataSet = source_.DataSet();
    if (dataSet == nullptr || column < 0 || column >= columnCount()) {
        return nullptr;
    }
    return &dataSet->Fields(columns_[column]);
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
    TField* field = FieldAt(index.column());
    if (field == nullptr || index.row() >= rows_) {
        return {};
    }
    const QVariant value = source_.DataSet()->RowValue(index.row(), field->Index());
    if (role == Qt::DisplayRole) {
        return field->DisplayTextOf(value);
    }
    if (role == Qt::EditRole) {
        return field->TextOf(value);
    }
    return {};
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    TField* field = orientation == Qt::Horizontal ? FieldAt(section) : nullptr;
    if (field == nullptr || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return field->DisplayLabel.isEmpty() ? field->FieldName() : field->DisplayLabel;
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const {
    TField* field = FieldAt(index.column());
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A cell is editable only when its field allows it and the source lets typing start an edit.
    if (field != nullptr && !field->ReadOnly && source_.AutoEdit) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TField* field = FieldAt(index.column());
    if (field == nullptr || role != Qt::EditRole || index.row() >= rows_) {
        return false;
    }
    TClientDataSet& dataSet = *source_.DataSet();
    // The cursor moves only when another row is edited, so typing in the current row keeps its
    // pending edit.
    if (dataSet.RecNo() != index.row() + 1) {
        dataSet.SetRecNo(index.row() + 1);
    }
    dataSet.Edit();
    field->SetAsString(value.toString());
    return true;
}

}  // namespace velkoran
