#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The one description of the pharmacy's databases: every table with its key and columns, the
// databases it lives in, and every dataset that reads it with its own field list. The DDL,
// the designed SELECT texts and the field lists of the data modules all come from here.
namespace velkoran::schema {

enum Database : unsigned {
    kCentral = 1,
    kInterface = 2,
    kBackup = 4,
    kLocal = 8,
    kTutorial = 16,
};

inline constexpr Database kAllDatabases[] = {kCentral, kInterface, kBackup, kLocal, kTutorial};

// The name the designed path gives each database ("...\dados\velkoran.bd" is "dados").
QString DatabaseName(Database database);

enum class ColumnType {
    Text,
    Integer,
    SmallInt,
    Decimal,
    Double,
    Date,
    Time,
    Timestamp,
    Memo,
    Blob
};

struct Column {
    const char* name;
    ColumnType type;
    int size = 0;   // characters of a text, digits of a decimal
    int scale = 0;  // decimals of a decimal
    bool required = false;
};

struct Table {
    const char* name;
    unsigned databases;
    std::vector<const char*> key;
    std::vector<Column> columns;

    const Column* column(const QString& name) const;
    bool isIn(Database database) const { return (databases & database) != 0; }
};

enum class SelectStyle {
    Plain,   // "select <columns> from <table>"
    First1,  // "select First 1 <columns> from <table>", replaced before use
    AliasA,  // "select A.<column>, ... from <table> A"
    Custom,  // the reading's own text
};

// One SQL dataset over one table (or selectable procedure) and the fields it declares.
struct Reading {
    const char* module;
    const char* dataSet;
    const char* table;
    Database database;
    SelectStyle style = SelectStyle::Plain;
    const char* orderBy = "";
    std::vector<const char*> only{};   // the reading declares just these, in this order
    std::vector<const char*> lacks{};  // columns of the table it does not declare
    std::vector<Column> differs{};     // its own type or width for these columns
    std::optional<std::vector<const char*>> key{};  // provider key when it is not the table's
    const char* text = "";                          // the designed text of a Custom reading
};

struct Field {
    Column column;
    bool inKey;
};

// A selectable stored procedure; its output columns are what a reading of it declares.
struct Procedure {
    const char* name;
    Database database;
    std::vector<Column> outputs;
    const char* source;  // the whole CREATE PROCEDURE statement
};

const std::vector<Table>& Tables();
const std::vector<Reading>& Readings();
const std::vector<Procedure>& Procedures();

const Table* FindTable(const QString& name);
const Procedure* FindProcedure(const QString& name);
const Reading* FindReading(const QString& module, const QString& dataSet);
// The reading of module.dataSet; a name missing from the catalog is a programming error.
const Reading& ReadingOf(const QString& module, const QString& dataSet);

// The fields the reading declares, in its column order, with the key flags of its provider.
std::vector<Field> FieldsOf(const Reading& reading);
// "ESTACAO, NPEDIDO, ..." as the run-time texts put it between "select " and " from".
QString ColumnList(const Reading& reading);
QString DesignedText(const Reading& reading);

// The table's columns as the server of one database holds them: each column takes the widest
// declaration among that database's readings, the table's own where no reading declares it.
std::vector<Column> ColumnsIn(const Table& table, Database database);

}  // namespace velkoran::schema
