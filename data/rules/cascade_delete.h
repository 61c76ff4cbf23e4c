#pragma once

#include <functional>

namespace velkoran {

class TClientDataSet;
class TSQLConnection;

// A delete whose dependent rows go with it in one transaction of the row's connection. The
// dataset's BeforeDelete calls Begin, which opens the transaction and runs the dependents'
// statements in it; its AfterDelete calls Finish, which sends the row's own delete in the same
// transaction and commits. A failure anywhere rolls everything back and puts the row back into
// the dataset, so the data stays exactly as it was; a raised error then goes on to the caller.
//
// Inside a transaction the caller started on the connection nothing is committed or rolled
// back here: the caller decides for the whole.
class CascadeDelete {
  public:
    explicit CascadeDelete(TSQLConnection& connection) : connection_(connection) {}

    void Begin(const std::function<void()>& dependents);
    // Applies the dataset's delete with maxErrors and commits; then runs afterwards, whether
    // the delete went through or was undone (details read again, for instance).
    void Finish(TClientDataSet& dataSet, int maxErrors,
                const std::function<void()>& afterwards = {});

  private:
    void Undo(TClientDataSet& dataSet);

    TSQLConnection& connection_;
    bool own_ = false;
    bool open_ = false;
};

}  // namespace velkoran
