/*
 * A column-picking proxy over TDataSetTableModel. Rows pass through one to one, and each grid
 * column is matched to a source field by name on every call. The source's resets and data changes
 * are forwarded, so the view never talks to the source model directly.
 */
#include "ui/search/grid_columns.h"

#include "framework/dataset_table_model.h"

namespace velkoran {

GridColumns::GridColumns(TDataSetTableModel& source,
                         std::vector<std::pair<QString, QString>> columns, QObject* parent)
    : QAbstractTableModel(parent), source_(source), columns_(std::move(columns)) {
    // A dataset going into edit or refreshing its rows rebuilds the source; while the grid's
    // shape stays, its cells change in place, so that an open cell editor and the current cell
    // survive.
    connect(&source_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { rowsBeforeReset_ = source_.rowCount(); });
    connect(&source_, &QAbstractItemModel::modelReset, this, [this] {
        if (rowCount() == rowsBeforeReset_) {
            if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            return;
        }
        // The source has already changed, so back-to-back begin and end calls are enough to tell
        // the view to rebuild.
        beginResetModel();
        endResetModel();
    });
    connect(&source_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // A change in any source columns becomes a change of those rows across all grid
                // columns.
                emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
            });
}

// The match ignores case and the first matching field wins; a name the dataset lacks gives -1, so
// that column shows nothing, takes the base flags and refuses edits.
int GridColumns::SourceColumn(int column) const {
    for (int c = 0; c < source_.columnCount(); ++c) {
        const TField* field = source_.FieldAt(c);
        if (field != nullptr &&
            field->FieldName().compare(columns_.at(column).first, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int GridColumns::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : source_.rowCount();
}

int GridColumns::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant GridColumns::data(const QModelIndex& index, int role) const {
    const int column = SourceColumn(index.column());
    return column < 0 ? QVariant() : source_.data(source_.index(index.row(), column), role);
}

Qt::ItemFlags GridColumns::flags(const QModelIndex& index) const {
    const int column = index.isValid() ? SourceColumn(index.column()) : -1;
    return column < 0 ? QAbstractTableModel::flags(index)
                      : source_.flags(source_.index(index.row(), column));
}

bool GridColumns::setData(const QModelIndex& index, const QVariant& value, int role) {
    const int column = index.isValid() ? SourceColumn(index.column()) : -1;
    return column >= 0 && source_.setData(source_.index(index.row(), column), value, role);
}

// Vertical headers and other roles come from the base class.
QVariant GridColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return columns_.at(section).second;
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace velkoran
