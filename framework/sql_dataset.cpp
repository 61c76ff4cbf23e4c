#include "framework/sql_dataset.h"

#include "framework/sql_connection.h"

namespace velkoran {

TSQLDataSet::TSQLDataSet(TSQLConnection* connection, const QString& name)
    : TReadOnlyRowsDataSet(name), SQLConnection(connection) {}

void TSQLDataSet::SetCommandText(const QString& text) {
    Close();
    commandText_ = text;
    Params.Clear();
}

void TSQLDataSet::Open() {
    if (Active()) {
        return;
    }
    if (SQLConnection == nullptr) {
        DatabaseError(QStringLiteral("Missing SQLConnection property"));
    }
    SetRows(SQLConnection->JoinTransaction() ? ReadInTransaction() : ReadInOwnTransaction());
    SQLConnection->ReleaseAfterUse();
}

// Read through the client library, not Qt's driver: asked for the columns, the driver reads the
// precision of each scaled number column from the system tables, a query and a transaction
// each, while the client library's description of the statement carries all a field takes.
std::vector<TRow> TSQLDataSet::ReadInOwnTransaction() {
    std::vector<QVariant> values;
    const QString positional = Params.ToPositional(commandText_, values);
    FirebirdTransaction transaction(SQLConnection->Database());
    FirebirdTransaction::TResult result = transaction.Select(positional, values);
    transaction.Commit();
    return Bound(std::move(result));
}

std::vector<TRow> TSQLDataSet::ReadInTransaction() {
    return Bound(SQLConnection->SelectInTransaction(commandText_, Params));
}

std::vector<TRow> TSQLDataSet::Bound(FirebirdTransaction::TResult result) {
    const std::vector<int> map = BindFields(result.Columns);
    std::vector<TRow> rows;
    rows.reserve(result.Rows.size());
    for (TRow& source : result.Rows) {
        TRow row(map.size());
        for (size_t i = 0; i < map.size(); ++i) {
            row[i] = std::move(source[map[i]]);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QVariant TSQLDataSet::FieldValue(int index) const {
    const TRow* row = CurrentRow();
    return row == nullptr ? QVariant() : row->at(index);
}

int TSQLQuery::ExecSQL() {
    if (SQLConnection == nullptr) {
        DatabaseError(QStringLiteral("Missing SQLConnection property"));
    }
    return SQLConnection->Execute(CommandText(), Params);
}

}  // namespace velkoran
