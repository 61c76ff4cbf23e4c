#pragma once

#include "framework/params.h"
#include "framework/sql_connection.h"
#include "framework/sql_dataset.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace velkoran {

// The first column of the first row a SELECT gives, NULL when it gives no row.
QVariant QueryValue(TSQLQuery& query, const QString& sql, const TParams& params = {});

// "COL1, COL2, ..." of the fields the module's SQL dataset is designed with, for run-time
// SELECTs that must give the dataset exactly those fields.
QString DesignedColumns(const char* module, const TSQLDataSet& dataSet);

// Ends the connection's transaction without its changes; a transaction that cannot be ended
// is undone by the engine when the attachment goes.
void RollbackQuietly(TSQLConnection& connection);

// Runs a step whose database errors the rules pass over (a detail that cannot be read stays
// closed).
void IgnoringErrors(const std::function<void()>& step);

}  // namespace velkoran
