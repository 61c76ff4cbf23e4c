/*
 * Connects a dataset to a QTableView through two models: TDataSetTableModel holds all the fields
 * and GridColumns picks the chosen ones. Two connections keep the current row in step both ways.
 * Note that the dataset's RecNo counts from 1 while view rows count from 0.
 */
#include "ui/search/dataset_grid.h"

#include "framework/dataset_table_model.h"
#include "ui/search/grid_columns.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QTableView>

namespace velkoran {

void ShowDataSetInGrid(QTableView& grid, TDataSource& source,
                       std::vector<std::pair<QString, QString>> columns) {
    // Both models take the grid as parent and are deleted with it.
    auto* rows = new TDataSetTableModel(source, &grid);
    auto* shown = new GridColumns(*rows, std::move(columns), &grid);
    grid.setModel(shown);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    QTableView* view = &grid;
    QObject::connect(rows, &TDataSetTableModel::currentRowChanged, view, [view, shown](int row) {
        // The row checks keep the two connections from feeding each other and ignore a row outside
        // the grid.
        if (row >= 0 && row < shown->rowCount() && view->currentIndex().row() != row)
            view->setCurrentIndex(shown->index(row, 0));
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                     [&source](const QModelIndex& current) {
                         TClientDataSet* dataSet = source.DataSet();
                         // The view's row 0 is record 1; nothing moves while the dataset is closed
                         // or absent.
                         if (current.isValid() && dataSet != nullptr && dataSet->Active() &&
                             dataSet->RecNo() != current.row() + 1)
                             dataSet->SetRecNo(current.row() + 1);
                     });
}

}  // namespace velkoran
