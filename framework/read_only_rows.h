#pragma once

#include <QVariant>
#include <vector>

#include "framework/dataset.h"
#include "framework/field.h"

namespace velkoran {

// A dataset that reads its whole result into memory when it opens and is then walked with
// First, Next and Eof: the SQL dataset of a triplet and the legacy table query. Its rows are
// only read.
class TReadOnlyRowsDataSet : public TDataSet {
  public:
    using TDataSet::TDataSet;

    bool Active() const override { return active_; }
    void Close();

    void First() { cursor_ = 0; }
    void Next();
    bool Eof() const { return cursor_ >= rows_.size(); }
    int RecordCount() const { return static_cast<int>(rows_.size()); }

    // Raises EDatabaseError: the rows are only read.
    void SetFieldValue(int index, const QVariant& value) override;

  protected:
    // Makes the rows the open dataset's result, positioned on the first.
    void SetRows(std::vector<TRow> rows);
    // The row under the cursor; none when closed or past the last row.
    const TRow* CurrentRow() const;
    // Hands the rows over; the dataset is left without them.
    std::vector<TRow> TakeAllRows();

  private:
    std::vector<TRow> rows_;
    size_t cursor_ = 0;
    bool active_ = false;
};

}  // namespace velkoran
