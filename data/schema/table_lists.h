#pragma once

#include "data/schema/catalog.h"

// The table lists the catalog is put together from.
namespace velkoran::schema::lists {

// Orders, stock, clients and work areas.
std::vector<Table> OrderTables();
// Agreements, company record, sellers, cashiers and prices.
std::vector<Table> ReferenceTables();

}  // namespace velkoran::schema::lists
