#include "framework/sql_dataset.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "framework/sql_connection.h"

namespace velkoran {

namespace {

TFieldType TypeOf(const QSqlField& column) {
    switch (column.metaType().id()) {
        case QMetaType::Int:
            return TFieldType::ftInteger;
        case QMetaType::LongLong:
            return TFieldType::ftLargeint;
        case QMetaType::Double:
            return TFieldType::ftFloat;
        case QMetaType::QDate:
            return TFieldType::ftDate;
        case QMetaType::QTime:
            return TFieldType::ftTime;
        case QMetaType::QDateTime:
            return TFieldType::ftDateTime;
        case QMetaType::QByteArray:
            return TFieldType::ftBlob;
        default:
            return TFieldType::ftString;
    }
}

std::vector<TFieldDef> ColumnsOf(const QSqlRecord& record) {
    std::vector<TFieldDef> columns;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField column = record.field(i);
        TFieldDef def;
        def.Name = column.name();
        def.DataType = TypeOf(column);
        // The driver talks UTF-8 with the server, so a text column's width arrives in bytes,
        // four per character.
        def.Size = def.DataType == TFieldType::ftString ? column.length() / 4 : 0;
        columns.push_back(def);
    }
    return columns;
}

}  // namespace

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

std::vector<TRow> TSQLDataSet::ReadInOwnTransaction() {
    std::vector<QVariant> values;
    const QString positional = Params.ToPositional(commandText_, values);
    QSqlQuery query(SQLConnection->Database());
    query.setForwardOnly(true);
    if (!query.prepare(positional)) {
        DatabaseError(query.lastError().text());
    }
    for (const QVariant& value : values) {
        query.addBindValue(value);
    }
    if (!query.exec()) {
        DatabaseError(query.lastError().text());
    }
    // Asked for the columns, the driver reads the precision of each scaled number column from
    // the system tables, a query and a transaction each; what is taken from the columns stays
    // the same while the statement and its database do.
    const FirebirdTarget target = SQLConnection->Target();
    const QString database = target.host + QLatin1Char(':') + target.database;
    if (positional != columnsStatement_ || database != columnsDatabase_) {
        columns_ = ColumnsOf(query.record());
        columnsStatement_ = positional;
        columnsDatabase_ = database;
    }
    const std::vector<int> map = BindFields(columns_);
    std::vector<TRow> rows;
    while (query.next()) {
        TRow row(map.size());
        for (size_t i = 0; i < map.size(); ++i) {
            row[i] = query.value(map[i]);
        }
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid()) {
        DatabaseError(query.lastError().text());
    }
    return rows;
}

std::vector<TRow> TSQLDataSet::ReadInTransaction() {
    FirebirdTransaction::TResult result = SQLConnection->SelectInTransaction(commandText_, Params);
    const std::vector<int> map = BindFields(result.Columns);
    std::vector<TRow> rows;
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
