/*
 * Answers questions about the schema catalog: it finds tables, procedures and readings by name,
 * works out the fields each reading declares, and builds the designed SELECT text and each
 * database's column widths from them. Table and procedure names match without regard to case,
 * while a reading matches only on its exact module and dataset names. FieldsOf is the core the
 * rest leans on: it takes the source columns of the reading's table or procedure, narrows them by
 * only or lacks, swaps in the reading's own declarations and flags the key columns. ColumnsIn then
 * merges those fields across every reading of one database.
 */
#include "data/schema/catalog.h"

#include "data/schema/table_lists.h"

#include <algorithm>
#include <stdexcept>

namespace velkoran::schema {

namespace {

// Returns the first column whose name matches without regard to case, or null when none does; the
// pointer points into the vector passed in.
const Column* FindColumn(const std::vector<Column>& columns, const QString& name) {
    for (const Column& column : columns) {
        if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

// A membership test that ignores case, used for the lacks list and for the key names.
bool Contains(const std::vector<const char*>& names, const char* name) {
    return std::any_of(names.begin(), names.end(), [name](const char* n) {
        return QLatin1String(n).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    });
}

// The columns a table or procedure offers to its readers.
const std::vector<Column>& SourceColumns(const Reading& reading) {
    // A table wins over a procedure of the same name; a name that is neither is an error in the
    // catalog and throws logic_error.
    if (const Table* table = FindTable(QLatin1String(reading.table)))
        return table->columns;
    if (const Procedure* procedure = FindProcedure(QLatin1String(reading.table)))
        return procedure->outputs;
    throw std::logic_error(std::string("no table or procedure ") + reading.table);
}

// A reading's own key replaces the table's. A procedure or an unknown source gets the empty static
// list, so none of its fields is flagged as key.
const std::vector<const char*>& KeyOf(const Reading& reading) {
    static const std::vector<const char*> none;
    if (reading.key)
        return *reading.key;
    const Table* table = FindTable(QLatin1String(reading.table));
    return table ? table->key : none;
}

// Two declarations of one column on the same server: the one that loses nothing of either.
Column Widest(const Column& a, const Column& b) {
    // Name, type and required come from a. Size and scale each take the larger of the two.
    Column wider = a;
    wider.size = std::max(a.size, b.size);
    wider.scale = std::max(a.scale, b.scale);
    // For a decimal the integer digits are kept apart from the decimals: NUMERIC(15,2) and
    // NUMERIC(10,4) keep 13 integer digits and 4 decimals, giving 17 digits, and the total is
    // capped at 18.
    if (a.type == ColumnType::Decimal) {
        const int integerDigits = std::max(a.size - a.scale, b.size - b.scale);
        wider.size = std::min(18, integerDigits + wider.scale);
    }
    return wider;
}

}  // namespace

QString DatabaseName(Database database) {
    switch (database) {
        case kCentral:
            return QStringLiteral("dados");
        case kInterface:
            return QStringLiteral("interfac");
        case kBackup:
            return QStringLiteral("bkpped");
        case kLocal:
            return QStringLiteral("local");
        case kTutorial:
            return QStringLiteral("tutorial");
    }
    // Reached only for a value that is none of the enum's constants, such as two flags combined,
    // which gets an empty name.
    return {};
}

const Column* Table::column(const QString& name) const {
    return FindColumn(columns, name);
}

const std::vector<Table>& Tables() {
    // Built once on first use, the order tables first and then the reference tables; FindTable
    // returns the first match in this order.
    static const std::vector<Table> tables = [] {
        std::vector<Table> all = lists::OrderTables();
        std::vector<Table> reference = lists::ReferenceTables();
        all.insert(all.end(), reference.begin(), reference.end());
        return all;
    }();
    return tables;
}

const Table* FindTable(const QString& name) {
    for (const Table& table : Tables()) {
        if (name.compare(QLatin1String(table.name), Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

const Procedure* FindProcedure(const QString& name) {
    for (const Procedure& procedure : Procedures()) {
        if (name.compare(QLatin1String(procedure.name), Qt::CaseInsensitive) == 0)
            return &procedure;
    }
    return nullptr;
}

const Reading* FindReading(const QString& module, const QString& dataSet) {
    for (const Reading& reading : Readings()) {
        // The comparison is exact and keeps case, unlike the lookups of tables and procedures.
        if (module == QLatin1String(reading.module) && dataSet == QLatin1String(reading.dataSet))
            return &reading;
    }
    return nullptr;
}

const Reading& ReadingOf(const QString& module, const QString& dataSet) {
    if (const Reading* reading = FindReading(module, dataSet))
        return *reading;
    throw std::logic_error("no dataset " + module.toStdString() + "." + dataSet.toStdString());
}

std::vector<Field> FieldsOf(const Reading& reading) {
    const std::vector<Column>& source = SourceColumns(reading);
    std::vector<Column> declared;
    // Without an only list, every source column is declared except those named in lacks. With one,
    // just those columns are declared in its order, and lacks is not consulted.
    if (reading.only.empty()) {
        for (const Column& column : source) {
            if (!Contains(reading.lacks, column.name))
                declared.push_back(column);
        }
    } else {
        for (const char* name : reading.only)
            declared.push_back(*FindColumn(source, QLatin1String(name)));
    }
    const std::vector<const char*>& key = KeyOf(reading);
    std::vector<Field> fields;
    fields.reserve(declared.size());
    for (const Column& column : declared) {
        // A column listed in differs keeps the reading's own type and width, while its key flag
        // still follows the column's name in the provider key.
        const Column* own = FindColumn(reading.differs, QLatin1String(column.name));
        fields.push_back({own ? *own : column, Contains(key, column.name)});
    }
    return fields;
}

QString ColumnList(const Reading& reading) {
    QStringList names;
    // AliasA puts "A." before each name, to match the alias DesignedText writes after the table.
    const QString prefix = reading.style == SelectStyle::AliasA ? QStringLiteral("A.") : QString();
    for (const Field& field : FieldsOf(reading))
        names << prefix + QLatin1String(field.column.name);
    return names.join(QStringLiteral(", "));
}

QString DesignedText(const Reading& reading) {
    QString text;
    switch (reading.style) {
        // A Custom text is returned exactly as written, and orderBy is not appended to it.
        case SelectStyle::Custom:
            return QLatin1String(reading.text);
        case SelectStyle::First1:
            text =
                QStringLiteral("select First 1 %1 from %2").arg(ColumnList(reading), reading.table);
            break;
        case SelectStyle::AliasA:
            text = QStringLiteral("select %1 from %2 A").arg(ColumnList(reading), reading.table);
            break;
        case SelectStyle::Plain:
            text = QStringLiteral("select %1 from %2").arg(ColumnList(reading), reading.table);
            break;
    }
    // A non-empty orderBy follows after one space, so a Plain reading of T with "order by ORDEM"
    // ends in "from T order by ORDEM".
    if (*reading.orderBy)
        text += QLatin1Char(' ') + QLatin1String(reading.orderBy);
    return text;
}

std::vector<Column> ColumnsIn(const Table& table, Database database) {
    std::vector<Column> columns;
    for (const Column& column : table.columns) {
        // Every field of every reading of this table in this database is merged. The first sets
        // the type, later ones of the same type widen it, and any reading that declares another
        // type sends the column back to the table's own declaration.
        std::optional<Column> merged;
        bool conflicting = false;
        for (const Reading& reading : Readings()) {
            if (reading.database != database ||
                QLatin1String(reading.table) != QLatin1String(table.name))
                continue;
            for (const Field& field : FieldsOf(reading)) {
                if (QLatin1String(field.column.name) != QLatin1String(column.name))
                    continue;
                if (!merged)
                    merged = field.column;
                else if (merged->type != field.column.type)
                    conflicting = true;
                else
                    merged = Widest(*merged, field.column);
            }
        }
        Column server = merged && !conflicting ? *merged : column;
        // required always comes from the table, whatever the readings declare.
        server.required = column.required;
        columns.push_back(server);
    }
    return columns;
}

}  // namespace velkoran::schema
