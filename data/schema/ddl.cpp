/*
 * Turns the catalog into Firebird DDL text: a column type for each ColumnType, a CREATE TABLE for
 * each table using the widths ColumnsIn merges for the target database, and the full list of one
 * database's statements followed by its indexes. It also builds the CREATE DATABASE statement,
 * with its arguments quoted as SQL string literals. Nothing is executed here, and the callers run
 * the returned strings in order.
 */
#include "data/schema/ddl.h"

namespace velkoran::schema {

QString SqlType(const Column& column) {
    switch (column.type) {
        case ColumnType::Text:
            // A text's size is its character count. A Decimal becomes NUMERIC(size,scale), so size
            // 15 with scale 2 gives NUMERIC(15,2).
            return QStringLiteral("VARCHAR(%1)").arg(column.size);
        case ColumnType::Integer:
            return QStringLiteral("INTEGER");
        case ColumnType::SmallInt:
            return QStringLiteral("SMALLINT");
        case ColumnType::Decimal:
            return QStringLiteral("NUMERIC(%1,%2)").arg(column.size).arg(column.scale);
        case ColumnType::Double:
            return QStringLiteral("DOUBLE PRECISION");
        case ColumnType::Date:
            return QStringLiteral("DATE");
        case ColumnType::Time:
            return QStringLiteral("TIME");
        case ColumnType::Timestamp:
            return QStringLiteral("TIMESTAMP");
        case ColumnType::Memo:
            return QStringLiteral("BLOB SUB_TYPE TEXT");
        case ColumnType::Blob:
            return QStringLiteral("BLOB SUB_TYPE BINARY");
    }
    // Reached only for a value that is none of the enum's constants.
    return {};
}

QString CreateTableStatement(const Table& table, Database database) {
    QStringList lines;
    for (const Column& column : ColumnsIn(table, database)) {
        QString line = QStringLiteral("  %1 %2").arg(QLatin1String(column.name), SqlType(column));
        // Only the table's key columns get NOT NULL; every other column stays nullable here
        // whatever its required flag says.
        for (const char* key : table.key) {
            if (QLatin1String(key) == QLatin1String(column.name))
                line += QStringLiteral(" NOT NULL");
        }
        lines << line;
    }
    // A table with an empty key gets no primary key constraint. The constraint is named PK_
    // followed by the table name, for example PK_ITENS.
    if (!table.key.empty()) {
        QStringList key;
        for (const char* name : table.key)
            key << QLatin1String(name);
        lines << QStringLiteral("  CONSTRAINT PK_%1 PRIMARY KEY (%2)")
                     .arg(QLatin1String(table.name), key.join(QStringLiteral(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n)")
        .arg(QLatin1String(table.name), lines.join(QStringLiteral(",\n")));
}

QStringList SchemaStatements(Database database) {
    QStringList statements;
    for (const Table& table : Tables()) {
        if (table.isIn(database))
            statements << CreateTableStatement(table, database);
    }
    // Procedures come after all the tables, and only those whose one database equals the target
    // are included.
    for (const Procedure& procedure : Procedures()) {
        if (procedure.database == database)
            statements << QLatin1String(procedure.source);
    }
    // The movements grow without end: the next code and an order's movements must be found
    // without reading them all.
    if (FindTable(QStringLiteral("MOVEST"))->isIn(database)) {
        // These index statements come after every CREATE TABLE, so MOVEST exists by the time its
        // indexes are created.
        statements << QStringLiteral(
                          "CREATE DESCENDING INDEX MOVEST_CODMOVEST ON MOVEST (CODMOVEST)")
                   << QStringLiteral("CREATE INDEX MOVEST_PEDIDO ON MOVEST (ESTACAO, NPEDIDO)");
    }
    // So do the orders: the close reads the formulas due on the delivery day and the patient's
    // latest order.
    if (database == kCentral) {
        // Only the central database gets these indexes, whichever other databases also hold
        // PEDIDOS.
        statements << QStringLiteral("CREATE INDEX PEDIDOS_DATAENTREGA ON PEDIDOS (DATAENTREGA)")
                   << QStringLiteral("CREATE INDEX PEDIDOS_PACIENTE ON PEDIDOS (PACIENTE)");
    }
    return statements;
}

QString CreateDatabaseStatement(const QString& target, const QString& user,
                                const QString& password) {
    // Each single quote inside the text is doubled before the text is wrapped in quotes, so a'b
    // becomes 'a''b'.
    auto quoted = [](QString text) {
        return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    // The page size and the character set are fixed; only the target, the user and the password
    // vary.
    return QStringLiteral(
               "CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 8192 "
               "DEFAULT CHARACTER SET WIN1252")
        .arg(quoted(target), quoted(user), quoted(password));
}

}  // namespace velkoran::schema
