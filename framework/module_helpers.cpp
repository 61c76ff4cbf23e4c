/*
 * Event helpers for client datasets: one sends pending changes and reads the rows again, the other
 * reopens a detail dataset with a new query and parameters.
 */
#include "framework/module_helpers.h"

namespace velkoran {

TClientDataSet::TNotifyEvent ApplyAndRefresh(int maxErrors) {
    return [maxErrors](TClientDataSet& dataSet) {
        dataSet.ApplyUpdates(maxErrors);
        dataSet.Refresh();
    };
}

void ReopenDetail(TClientDataSet& detail, const QString& select, const TParams& params) {
    // Closing first lets the query text and parameters change before the reopen.
    detail.Close();
    if (detail.Provider == nullptr || detail.Provider->DataSet == nullptr) {
        detail.DatabaseError(QStringLiteral("Missing data provider or data packet"));
    }
    TSQLDataSet& sql = *detail.Provider->DataSet;
    sql.SetCommandText(select);
    sql.Params = params;
    detail.Open();
}

}  // namespace velkoran
