/*
 * Turns a SeedRow into one SQL INSERT text for a chosen database. InsertStatement finds the row's
 * table in the catalog and takes the columns that database holds. It matches each value to a
 * column by name and asks Literal for its SQL form. Columns appear in the row's order, not the
 * table's.
 */
#include "data/seed/insert_statement.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <stdexcept>

namespace velkoran::schema {

namespace {

// Doubles every single quote, then wraps the text in quotes: O'Brien becomes 'O''Brien'.
QString Quoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QString Literal(const Column& column, const QVariant& value) {
    // A null value is NULL for any column type, checked before the switch so even a Blob column
    // accepts it.
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (column.type) {
        case ColumnType::Text:
            // The width is counted in QChars, and Memo columns skip this check.
            if (value.toString().size() > column.size) {
                throw std::invalid_argument(std::string(column.name) + " holds " +
                                            std::to_string(column.size) + " characters");
            }
            return Quoted(value.toString());
        case ColumnType::Memo:
            return Quoted(value.toString());
        case ColumnType::Integer:
        case ColumnType::SmallInt:
            return QString::number(value.toLongLong());
        case ColumnType::Decimal:
            // The scale fixes the decimals: 3.5 with scale 2 gives 3.50.
            return QString::number(value.toDouble(), 'f', column.scale);
        case ColumnType::Double:
            // Seventeen significant digits let a double read back unchanged.
            return QString::number(value.toDouble(), 'g', 17);
        case ColumnType::Date:
            return Quoted(value.toDate().toString(Qt::ISODate));
        case ColumnType::Time:
            return Quoted(value.toTime().toString(QStringLiteral("HH:mm:ss")));
        case ColumnType::Timestamp:
            return Quoted(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case ColumnType::Blob:
            break;
    }
    // Blob falls out of the switch to here, as would any value outside the enum.
    throw std::invalid_argument(std::string(column.name) + " takes no literal");
}

}  // namespace

QString InsertStatement(const SeedRow& row, Database database) {
    const Table* table = FindTable(QLatin1String(row.table));
    if (!table)
        throw std::invalid_argument(std::string("no table ") + row.table);
    // Only columns present in this database's form of the table count, so a name that exists
    // elsewhere is still refused.
    const std::vector<Column> columns = ColumnsIn(*table, database);
    QStringList names;
    QStringList literals;
    for (const auto& [name, value] : row.values) {
        // A plain copy of the name for the lambda: clang 14 cannot capture a structured binding.
        const QLatin1String wanted(name);
        const auto column = std::find_if(columns.begin(), columns.end(), [wanted](const Column& c) {
            return QLatin1String(c.name) == wanted;
        });
        if (column == columns.end())
            throw std::invalid_argument(std::string(row.table) + " has no column " + name);
        names << QLatin1String(name);
        literals << Literal(*column, value);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table->name), names.join(QStringLiteral(", ")),
             literals.join(QStringLiteral(", ")));
}

}  // namespace velkoran::schema
