/*
 * Checks that InsertStatement validates a seed row against the schema before writing INSERT text,
 * and that every demo row fits each database it is flagged for.
 */
#include "data/seed/demo_seed.h"

#include <gtest/gtest.h>

using namespace velkoran::schema;

TEST(DemoSeed, RefusesRowsTheSchemaCannotHold) {
    struct Case {
        SeedRow row;
        const char* fault;
    };
    // Each case breaks one rule: a 21-character value in a 20-character column, a column the table
    // lacks, and a table the schema lacks. The invalid_argument message must contain the case's
    // text.
    const Case cases[] = {
        {{"TABVEND", kCentral, {{"VENDEDOR", QString(21, 'X')}}}, "VENDEDOR holds 20"},
        {{"TABVEND", kCentral, {{"NOME", "X"}}}, "no column NOME"},
        {{"NOTABLE", kCentral, {}}, "no table"},
    };
    for (const Case& c : cases) {
        try {
            InsertStatement(c.row, kCentral);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << c.fault;
        } catch (const std::invalid_argument& fault) {
            EXPECT_TRUE(std::string(fault.what()).find(c.fault) != std::string::npos)
                << fault.what();
        }
    }
    // Numbers are written bare and texts in quotes, with the inner apostrophe doubled. Columns
    // keep the order the row gives them.
    EXPECT_EQ(
        InsertStatement({"TABVEND", kCentral, {{"CODIGOVENDEDOR", 3}, {"VENDEDOR", "D'AVILA"}}},
                        kCentral),
        "INSERT INTO TABVEND (CODIGOVENDEDOR, VENDEDOR) VALUES (3, 'D''AVILA')");
}

TEST(DemoSeed, EveryRowFitsTheSchemaOfEachOfItsDatabases) {
    // The text function hands each text back unchanged.
    const auto rows = DemoRows(QDate(2026, 2, 28), [](const QString& text) { return text; });
    for (const SeedRow& row : rows) {
        for (Database database : kAllDatabases) {
            // databases is a bit set; a row is checked against every database whose bit it
            // carries.
            if (row.databases & database) {
                EXPECT_NO_THROW(InsertStatement(row, database)) << row.table;
            }
        }
    }
}
