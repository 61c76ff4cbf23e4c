#pragma once

#include "framework/params.h"

#include <QDate>
#include <QString>
#include <optional>

namespace velkoran {

// The day window of the order search from the days field (Edit7): its integer; 730 for a text
// that is no integer; 365, the start-up value, for an empty field.
int SearchDays(const QString& daysText);

// A search statement with its values bound.
struct OrderQuery {
    QString Sql;
    TParams Params;
};

// The searches of central orders; columns is the search field list, since the first day of
// the window. Name texts match at the start of the name, in capitals whatever the case typed
// or stored.
OrderQuery ClientNameQuery(const QString& columns, const QString& name, const QDate& since);
OrderQuery PatientQuery(const QString& columns, const QString& patient, const QDate& since);
// "AB" lists station AB's orders of the window; "AB12" finds order 12 of station AB at any
// date; anything shorter, or a number that is not one, gives no search.
std::optional<OrderQuery> OrderNumberQuery(const QString& columns, const QString& text,
                                           const QDate& since);
// Every order of the client with this name and telephone.
OrderQuery SameClientQuery(const QString& columns, const QString& name, const QString& phone);

// The search edits, and the days field.
enum class SearchEdit { ClientName, OrderNumber, PatientName, Days };
// Where an arrow key (key codes 37 to 40) moves the focus from a search edit: Up and Down
// cycle through the three edits, Right goes to the days field.
std::optional<SearchEdit> ArrowTarget(SearchEdit from, int keyCode);

// The word the last search field keeps for an edit.
QString LastSearchWord(SearchEdit edit);
SearchEdit EditOfLastSearchWord(const QString& word);

}  // namespace velkoran
