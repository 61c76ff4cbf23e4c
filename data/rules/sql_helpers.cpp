/*
 * Small helpers the order rules share: single-value queries, designed column lists, and steps
 * whose errors are passed over.
 */
#include "data/rules/sql_helpers.h"

#include "data/schema/catalog.h"
#include "platform/exceptions.h"

namespace velkoran {

QVariant QueryValue(TSQLQuery& query, const QString& sql, const TParams& params) {
    // Closing first lets the shared query be reused whatever it held; closing it again afterwards
    // leaves no open cursor behind.
    query.Close();
    query.SetSQL(sql);
    query.Params = params;
    query.Open();
    const QVariant value = query.RecordCount() > 0 ? query.Fields(0).Value() : QVariant();
    query.Close();
    return value;
}

QString DesignedColumns(const char* module, const TSQLDataSet& dataSet) {
    return schema::ColumnList(schema::ReadingOf(QLatin1String(module), dataSet.Name));
}

void RollbackQuietly(TSQLConnection& connection) {
    try {
        connection.Rollback();
    } catch (const std::exception&) {
        // The engine undoes a transaction it cannot end when the attachment goes.
    }
}

// Only Exception is caught here; unlike RollbackQuietly, other exception types still propagate.
void IgnoringErrors(const std::function<void()>& step) {
    try {
        step();
    } catch (const Exception&) {
    }
}

}  // namespace velkoran
