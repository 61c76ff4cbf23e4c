#pragma once

#include "data/schema/catalog.h"

#include <QVariant>

#include <utility>
#include <vector>

namespace velkoran::schema {

// One row to put into a table of the given databases.
struct SeedRow {
    const char* table;
    unsigned databases;
    std::vector<std::pair<const char*, QVariant>> values;
};

// "INSERT INTO T (A, B) VALUES ('x', 1)" for the row as the database holds the table. The
// values are the tool's own, never a user's; each is still written as a literal of the
// column's type, texts with their quotes doubled, and a name the table lacks or a text wider
// than its column is refused with std::invalid_argument rather than cut.
QString InsertStatement(const SeedRow& row, Database database);

}  // namespace velkoran::schema
