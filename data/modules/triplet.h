#pragma once

#include "framework/client_dataset.h"
#include "framework/data_source.h"
#include "framework/module_helpers.h"
#include "framework/provider.h"
#include "framework/sql_dataset.h"

#include <vector>

namespace velkoran {

// One dataset triplet of a module with its data source, as the module holds them.
struct Triplet {
    TSQLDataSet* sql;
    TDataSetProvider* provider;
    TClientDataSet* client;
    TDataSource* source;
};

// Designs a triplet, already tied together and to its connection, from the catalog's reading
// module.sql->Name: the SQL dataset gets the designed SELECT and one field per column (key
// columns flagged pfInKey), the client dataset the same fields with the display formats of the
// screens.
void DesignTriplet(const char* module, const Triplet& triplet);

// The same for an SQL dataset used alone.
void DesignSqlDataSet(const char* module, TSQLDataSet& dataSet);

// Applies and refreshes where the caller must go on whatever happens: an error is shown to
// the user.
void ApplyAndRefreshTellingErrors(TClientDataSet& dataSet, int maxErrors);

// The events on which a client dataset applies and refreshes.
enum ApplyEvents : unsigned { kAfterPost = 1, kAfterDelete = 2, kBeforeClose = 4 };
void ApplyOn(TClientDataSet& dataSet, int maxErrors, unsigned events);

}  // namespace velkoran
