// The change log of a client dataset and its trip through the provider.
#include <algorithm>

#include "framework/client_dataset.h"

namespace velkoran {

// Gathers every pending change in the order it was made: inserted or modified live rows plus every
// row in deleted_. Sorting by ChangeOrder interleaves the two lists, so an edit (order 1), a
// delete (2) and an insert (3) come back as edit, delete, insert. Callers read State Unmodified as
// a deletion, since unmodified live rows are left out.
std::vector<const TClientDataSet::Record*> TClientDataSet::PendingChanges() const {
    std::vector<const Record*> pending;
    for (const Record& record : records_) {
        if (record.State != Status::Unmodified) {
            pending.push_back(&record);
        }
    }
    for (const Record& record : deleted_) {
        pending.push_back(&record);
    }
    std::sort(pending.begin(), pending.end(),
              [](const Record* a, const Record* b) { return a->ChangeOrder < b->ChangeOrder; });
    return pending;
}

int TClientDataSet::ChangeCount() const {
    return static_cast<int>(PendingChanges().size());
}

// Reverts one change found by bookmark id. A deleted row goes back to the end of records_, for the
// caller to re-sort. An inserted row is dropped, and a modified row gets its read values back. An
// id no longer present is ignored.
void TClientDataSet::UndoChange(TBookmark id, bool deleted) {
    if (deleted) {
        const auto found = std::find_if(deleted_.begin(), deleted_.end(),
                                        [&](const Record& r) { return r.Id == id; });
        if (found != deleted_.end()) {
            Record record = std::move(*found);
            deleted_.erase(found);
            record.State = Status::Unmodified;
            records_.push_back(std::move(record));
        }
        return;
    }
    const int index = IndexOfId(id);
    if (index < 0) {
        return;
    }
    Record& record = records_[index];
    if (record.State == Status::Inserted) {
        records_.erase(records_.begin() + index);
    } else if (record.State == Status::Modified) {
        record.Values = std::move(record.Original);
        record.Original.clear();
        record.State = Status::Unmodified;
    }
}

void TClientDataSet::CancelUpdates() {
    CheckActive();
    Cancel();
    const TBookmark current = GetBookmark();
    for (const Record* record : PendingChanges()) {
        UndoChange(record->Id, record->State == Status::Unmodified);
    }
    SortRecords();
    // The cursor goes back to the record it was on; when that record was an insert that is now
    // gone, IndexOfId gives -1 and the cursor lands on the first row.
    current_ = records_.empty() ? -1 : std::max(IndexOfId(current), 0);
    bof_ = eof_ = records_.empty();
    Notify(TDataEvent::deDataSetChange);
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    // A pending edit is posted when modified, cancelled otherwise, so it is in the log before the
    // requests are built.
    CheckBrowseMode();
    if (Provider == nullptr) {
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    }
    struct Change {
        TBookmark Id;
        bool Deleted;
        TUpdateKind Kind;
    };
    std::vector<Change> changes;
    std::vector<TUpdateRequest> requests;
    for (const Record* record : PendingChanges()) {
        // A delete sends the row as it stands, an insert its new values, and a modify both the
        // read and the new values. changes shares its index with requests, which is how
        // failure.Index maps back to a row.
        const bool deleted = record->State == Status::Unmodified;
        TUpdateRequest request;
        if (deleted) {
            request = {TUpdateKind::ukDelete, record->Values, {}};
        } else if (record->State == Status::Inserted) {
            request = {TUpdateKind::ukInsert, {}, record->Values};
        } else {
            request = {TUpdateKind::ukModify, record->Original, record->Values};
        }
        changes.push_back({record->Id, deleted, request.Kind});
        requests.push_back(std::move(request));
    }
    if (requests.empty()) {
        return 0;
    }
    const TApplyResult result = Provider->ApplyUpdates(FieldDefs(), requests, maxErrors);
    // When the provider rolled back, no change is marked applied and all stay pending.
    if (!result.RolledBack) {
        std::vector<bool> failed(changes.size(), false);
        for (const TUpdateFailure& failure : result.Failures) {
            failed[failure.Index] = true;
        }
        for (size_t i = 0; i < changes.size(); ++i) {
            if (failed[i]) {
                continue;
            }
            if (changes[i].Deleted) {
                std::erase_if(deleted_, [&](const Record& r) { return r.Id == changes[i].Id; });
                continue;
            }
            Record& record = records_[IndexOfId(changes[i].Id)];
            record.State = Status::Unmodified;
            record.Original.clear();
            record.ChangeOrder = 0;
        }
    }
    const TBookmark current = GetBookmark();
    bool aborted = false;
    for (const TUpdateFailure& failure : result.Failures) {
        EReconcileError error(failure.Message);
        TReconcileAction action = TReconcileAction::raSkip;
        // The handler is copied so it may reassign OnReconcileError while it runs. After raAbort,
        // later failures reach no handler and stay pending. raCancel undoes the change unless the
        // handler closed the dataset.
        const TReconcileErrorEvent handler = OnReconcileError;
        if (!handler || aborted) {
            continue;
        }
        handler(*this, error, changes[failure.Index].Kind, action);
        if (action == TReconcileAction::raCancel && Active()) {
            UndoChange(changes[failure.Index].Id, changes[failure.Index].Deleted);
        }
        aborted = action == TReconcileAction::raAbort;
    }
    // Applied and undone rows change the order, so the rows are re-sorted and the cursor is
    // restored by bookmark, falling back to the first row when its record is gone.
    if (Active()) {
        SortRecords();
        current_ = records_.empty() ? -1 : std::max(IndexOfId(current), 0);
        Notify(TDataEvent::deDataSetChange);
    }
    if (!OnReconcileError && !result.Failures.empty()) {
        throw EReconcileError(result.Failures.front().Message);
    }
    return static_cast<int>(result.Failures.size());
}

}  // namespace velkoran
