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
    : TDataSet(name), SQLConnection(connection) {}

void TSQLDataSet::SetCommandText(const QString& text) {
    Close();
    commandText_ = text;
    Params.Clear();
}

void TSQLDataSet::Open() {
    if (active_) {
        return;
    }
    if (SQLConnection == nullptr) {
        DatabaseError(QStringLiteral("Missing SQLConnection property"));
    }
    QSqlQuery query(SQLConnection->Database());
    query.setForwardOnly(true);
    if (!query.prepare(commandText_)) {
        DatabaseError(query.lastError().text());
    }
    Params.BindTo(query);
    if (!query.exec()) {
        DatabaseError(query.lastError().text());
    }
    const std::vector<int> map = BindFields(ColumnsOf(query.record()));
    rows_.clear();
    while (query.next()) {
        TRow row(map.size());
        for (size_t i = 0; i < map.size(); ++i) {
            row[i] = query.value(map[i]);
        }
        rows_.push_back(std::move(row));
    }
    if (query.lastError().isValid()) {
        DatabaseError(query.lastError().text());
    }
    query.finish();
    cursor_ = 0;
    active_ = true;
    SQLConnection->ReleaseAfterUse();
}

void TSQLDataSet::Close() {
    rows_.clear();
    active_ = false;
}

void TSQLDataSet::Next() {
    if (cursor_ < rows_.size()) {
        ++cursor_;
    }
}

QVariant TSQLDataSet::FieldValue(int index) const {
    if (!active_ || Eof()) {
        return {};
    }
    return rows_[cursor_].at(index);
}

void TSQLDataSet::SetFieldValue(int, const QVariant&) {
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

std::vector<TRow> TSQLDataSet::TakeRows() {
    std::vector<TRow> rows = std::move(rows_);
    rows_.clear();
    cursor_ = 0;
    return rows;
}

int TSQLQuery::ExecSQL() {
    if (SQLConnection == nullptr) {
        DatabaseError(QStringLiteral("Missing SQLConnection property"));
    }
    return SQLConnection->Execute(CommandText(), Params);
}

}  // namespace velkoran
