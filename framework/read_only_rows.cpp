/*
 * Holds a fully read result in memory behind a cursor index: SetRows opens it on the first row,
 * and Next stops one past the last, where Eof holds.
 */
#include "framework/read_only_rows.h"

#include <utility>

namespace velkoran {

void TReadOnlyRowsDataSet::Close() {
    rows_.clear();
    active_ = false;
}

void TReadOnlyRowsDataSet::Next() {
    if (cursor_ < rows_.size()) {
        ++cursor_;
    }
}

void TReadOnlyRowsDataSet::SetFieldValue(int, const QVariant&) {
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TReadOnlyRowsDataSet::SetRows(std::vector<TRow> rows) {
    rows_ = std::move(rows);
    cursor_ = 0;
    active_ = true;
}

// Null when closed or past the end, so callers never index out of range.
const TRow* TReadOnlyRowsDataSet::CurrentRow() const {
    return active_ && !Eof() ? &rows_[cursor_] : nullptr;
}

std::vector<TRow> TReadOnlyRowsDataSet::TakeAllRows() {
    std::vector<TRow> rows = std::move(rows_);
    rows_.clear();
    cursor_ = 0;
    return rows;
}

}  // namespace velkoran
