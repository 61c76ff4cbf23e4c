#pragma once

#include <QString>
#include <utility>
#include <vector>

class QTableView;

namespace velkoran {

class TDataSource;

// Shows some fields of a data source in a grid (row select) whose current row is the
// dataset's current record, both ways.
void ShowDataSetInGrid(QTableView& grid, TDataSource& source,
                       std::vector<std::pair<QString, QString>> columns);

}  // namespace velkoran
