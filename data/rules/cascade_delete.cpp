/*
 * Carries one delete with its dependents across the two dataset events. Begin starts a transaction
 * when the connection has none, and runs the dependents' deletes in it. Finish applies the row's
 * own delete, then commits, or rolls back and cancels the dataset's pending changes. open_ marks a
 * Begin not yet followed by Finish; own_ marks a transaction this object started and so may end.
 */
#include "data/rules/cascade_delete.h"

#include "data/rules/sql_helpers.h"
#include "framework/client_dataset.h"
#include "framework/sql_connection.h"

namespace velkoran {

void CascadeDelete::Begin(const std::function<void()>& dependents) {
    // A delete abandoned between its two events left its transaction behind: undo it first.
    if (open_ && own_) {
        RollbackQuietly(connection_);
    }
    own_ = !connection_.InTransaction();
    if (own_) {
        connection_.StartTransaction();
    }
    open_ = true;
    try {
        dependents();
    } catch (...) {
        if (own_) {
            RollbackQuietly(connection_);
        }
        open_ = false;
        throw;
    }
}

void CascadeDelete::Undo(TClientDataSet& dataSet) {
    if (own_) {
        RollbackQuietly(connection_);
    }
    if (dataSet.Active()) {
        dataSet.CancelUpdates();
    }
}

void CascadeDelete::Finish(TClientDataSet& dataSet, int maxErrors,
                           const std::function<void()>& afterwards) {
    const bool open = open_;
    open_ = false;
    // A Finish with no Begin before it ends no transaction.
    if (!open) {
        own_ = false;
    }
    try {
        if (dataSet.ApplyUpdates(maxErrors) > 0) {
            Undo(dataSet);
        } else if (own_) {
            connection_.Commit();
            dataSet.Refresh();
        } else {
            dataSet.Refresh();
        }
    } catch (...) {
        Undo(dataSet);
        own_ = false;
        if (afterwards) {
            afterwards();
        }
        throw;
    }
    own_ = false;
    if (afterwards) {
        afterwards();
    }
}

}  // namespace velkoran
