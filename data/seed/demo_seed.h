#pragma once

#include "data/seed/insert_statement.h"

#include <QDate>

#include <functional>

namespace velkoran::schema {

// The scrambled form of a user name or password as the users table stores it.
using Scrambler = std::function<QString(const QString&)>;

struct DemoUser {
    const char* name;
    const char* password;
    const char* station;  // empty: the user has no work area
    bool mayUseTheModule;
    bool stationInUse;
};

// The users of the demo: the README names the first one for a newcomer.
const std::vector<DemoUser>& DemoUsers();

// The access text that grants every right (position p holds the character whose code is that
// of the name's first letter plus p + 1) up to length positions.
QString AccessGranting(const QString& upperName, int length);

// A demo pharmacy on which the whole order road can be walked once: company record, users and
// their stations (one already in use), sellers, payment forms, an agreement with a class
// discount, products with stock batches (one product whose first batch is too short, one
// expired batch), health units with and without a document number, complete and incomplete
// prescribers, one closed order, the FAO formula, and the rows of the one-row tables. Dates
// are counted from today.
std::vector<SeedRow> DemoRows(const QDate& today, const Scrambler& scramble);

}  // namespace velkoran::schema
