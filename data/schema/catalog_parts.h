#pragma once

#include "data/schema/catalog.h"

// The pieces the catalog is put together from.
namespace velkoran::schema::parts {

// Orders, stock, clients and work areas.
std::vector<Table> OrderTables();
// Agreements, company record, sellers, cashiers and prices.
std::vector<Table> ReferenceTables();

}  // namespace velkoran::schema::parts
