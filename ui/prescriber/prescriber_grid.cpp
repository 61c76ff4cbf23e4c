/*
 * Presents MEDICOS as a fixed six-column grid by wrapping a TDataSetTableModel. Each grid column
 * maps to the source column whose field name matches it, ignoring case. Resets and data changes
 * from the inner model are forwarded, widened to whole grid rows. ShowPrescribers installs the
 * model and links the dataset's current record and the view's current row in both directions. Each
 * side acts only when the other differs, so the two updates do not feed each other endlessly.
 */
#include "ui/prescriber/prescriber_grid.h"

#include "framework/data_source.h"
#include "framework/dataset_table_model.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <array>

namespace velkoran {

namespace {

struct Column {
    const char* field;
    const char* caption;
};

// This array sets the grid's column order and captions, whatever order the dataset's fields are
// in.
const std::array<Column, 6> kColumns{{{"NOME", "Nome"},
                                      {"CRM", "Nº Reg."},
                                      {"CONSELHOPROFISSIONAL", "Conselho"},
                                      {"UFCONSELHO", "UF"},
                                      {"ENDERECO", "Endereço"},
                                      {"OBSERVACAO", "Observação"}}};

}  // namespace

PrescriberGridModel::PrescriberGridModel(TDataSource& source, QObject* parent)
    : QAbstractTableModel(parent), rows_(new TDataSetTableModel(source, this)) {
    // Forwarding the inner reset keeps the grid's row count in step when MEDICOS is closed or
    // reopened.
    connect(rows_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(rows_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
    connect(rows_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // Source column numbers do not match grid columns, so a change anywhere repaints
                // the whole grid row.
                emit dataChanged(index(from.row(), 0), index(to.row(), columnCount() - 1));
            });
}

int PrescriberGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_->rowCount();
}

int PrescriberGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kColumns.size());
}

// Searches the source fields on every call. A field missing from the dataset gives an invalid
// index, which shows as an empty cell.
QModelIndex PrescriberGridModel::SourceIndex(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= columnCount())
        return {};
    const QLatin1String wanted(kColumns[index.column()].field);
    for (int column = 0; column < rows_->columnCount(); ++column) {
        const TField* field = rows_->FieldAt(column);
        if (field != nullptr && field->FieldName().compare(wanted, Qt::CaseInsensitive) == 0)
            return rows_->index(index.row(), column);
    }
    return {};
}

QVariant PrescriberGridModel::data(const QModelIndex& index, int role) const {
    const QModelIndex source = SourceIndex(index);
    return source.isValid() ? rows_->data(source, role) : QVariant();
}

QVariant PrescriberGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the horizontal display captions come from kColumns; every other header request goes to
    // the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columnCount())
        return QString::fromUtf8(kColumns[section].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void ShowPrescribers(QTableView& grid, TDataSource& source) {
    // The model is parented to the grid and is deleted with it.
    auto* model = new PrescriberGridModel(source, &grid);
    grid.setModel(model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid.verticalHeader()->hide();
    QTableView* view = &grid;
    QObject::connect(&model->Rows(), &TDataSetTableModel::currentRowChanged, view, [view](int row) {
        // A negative row means the dataset has no current record, and the selection is left alone.
        if (row >= 0 && view->currentIndex().row() != row)
            view->selectRow(row);
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [&source](const QModelIndex& current) {
                         TClientDataSet* dataSet = source.DataSet();
                         if (current.isValid() && dataSet != nullptr && dataSet->Active() &&
                             dataSet->State() == TDataSetState::dsBrowse &&
                             dataSet->RecNo() != current.row() + 1)
                             dataSet->SetRecNo(current.row() + 1);
                     });
    const TClientDataSet* dataSet = source.DataSet();
    // The grid starts on the record that is already current; for example, RecNo 3 selects grid row
    // 2.
    if (dataSet != nullptr && dataSet->Active() && dataSet->RecNo() > 0)
        grid.selectRow(dataSet->RecNo() - 1);
}

}  // namespace velkoran
