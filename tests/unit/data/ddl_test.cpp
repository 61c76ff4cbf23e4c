/*
 * Checks the DDL text the schema layer produces: whole CREATE TABLE statements for one table from
 * each of three databases, the SQL type written for each column type, which database's script
 * carries the SIGN procedure, and how CREATE DATABASE quotes its texts. Every check compares
 * strings exactly, so any change to spacing, line breaks or constraint names in the generator has
 * to be matched here.
 */
#include "data/schema/ddl.h"

#include <gtest/gtest.h>

using namespace velkoran::schema;

// FindTable's result is dereferenced without a check, so each table named here must exist in the
// schema. Key columns come out NOT NULL and the statement ends with a CONSTRAINT PK_<table> clause
// listing them in order. PADRAO has no key, so it has no NOT NULL and no constraint line.
TEST(Ddl, CreateTableStatements) {
    struct Case {
        const char* table;
        Database database;
        const char* statement;
    };
    const Case cases[] = {
        {"TABVEND", kCentral,
         "CREATE TABLE TABVEND (\n"
         "  CODIGOVENDEDOR INTEGER NOT NULL,\n"
         "  VENDEDOR VARCHAR(20),\n"
         "  CONSTRAINT PK_TABVEND PRIMARY KEY (CODIGOVENDEDOR)\n"
         ")"},
        {"PADRAO", kInterface,
         "CREATE TABLE PADRAO (\n"
         "  RECEBIDOPOR VARCHAR(30),\n"
         "  ENTREGUEPOR VARCHAR(30),\n"
         "  DATAPEDIDO DATE,\n"
         "  DATAENTREGA DATE,\n"
         "  HORAENTREGA TIME,\n"
         "  TIPOPEDIDO VARCHAR(15)\n"
         ")"},
        {"ITENSDAV", kLocal,
         "CREATE TABLE ITENSDAV (\n"
         "  NUMDAV INTEGER NOT NULL,\n"
         "  NUMITEM INTEGER NOT NULL,\n"
         "  DESCRPROD VARCHAR(50),\n"
         "  QUANTIDADE NUMERIC(15,3),\n"
         "  VALOR NUMERIC(15,2),\n"
         "  TRIBUTACAO VARCHAR(10),\n"
         "  REFERENCIA VARCHAR(18),\n"
         "  CONSTRAINT PK_ITENSDAV PRIMARY KEY (NUMDAV, NUMITEM)\n"
         ")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateTableStatement(*FindTable(c.table), c.database),
                  QLatin1String(c.statement));
}

// Only Text and Decimal use the extra Column initializers, as length or as precision and scale.
// Memo and Blob both become BLOB and differ only in SUB_TYPE.
TEST(Ddl, SqlTypesOfEveryKind) {
    struct Case {
        Column column;
        const char* type;
    };
    const Case cases[] = {
        {{"A", ColumnType::Text, 40}, "VARCHAR(40)"},
        {{"A", ColumnType::Integer}, "INTEGER"},
        {{"A", ColumnType::SmallInt}, "SMALLINT"},
        {{"A", ColumnType::Decimal, 18, 8}, "NUMERIC(18,8)"},
        {{"A", ColumnType::Double}, "DOUBLE PRECISION"},
        {{"A", ColumnType::Date}, "DATE"},
        {{"A", ColumnType::Time}, "TIME"},
        {{"A", ColumnType::Timestamp}, "TIMESTAMP"},
        {{"A", ColumnType::Memo}, "BLOB SUB_TYPE TEXT"},
        {{"A", ColumnType::Blob}, "BLOB SUB_TYPE BINARY"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlType(c.column), QLatin1String(c.type));
}

TEST(Ddl, LocalDatabaseCarriesTheSignProcedureAndNoOtherDoes) {
    for (Database database : kAllDatabases) {
        const QStringList statements = SchemaStatements(database);
        // filter keeps every statement containing the text, so the local database must hold
        // exactly one SIGN procedure and each other database none.
        const bool hasSign = statements.filter(QStringLiteral("CREATE PROCEDURE SIGN")).size() == 1;
        EXPECT_EQ(hasSign, database == kLocal) << DatabaseName(database).toStdString();
    }
    // The tutorial database is checked apart from the loop, and its schema is a single statement.
    EXPECT_EQ(SchemaStatements(kTutorial).size(), 1);
}

TEST(Ddl, CreateDatabaseQuotesItsTexts) {
    // The apostrophe in the path is doubled, as SQL string literals need: o'neil becomes o''neil.
    // Page size and the WIN1252 default character set are fixed parts of the statement.
    EXPECT_EQ(CreateDatabaseStatement("/tmp/o'neil/dados.fdb", "SYSDBA", "quillfern"),
              "CREATE DATABASE '/tmp/o''neil/dados.fdb' USER 'SYSDBA' PASSWORD 'quillfern' "
              "PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252");
}
