#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "framework/dataset.h"
#include "framework/db_errors.h"
#include "framework/provider.h"

namespace velkoran {

class TDataSource;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TDataAction { daFail, daAbort, daRetry };
enum class TReconcileAction { raSkip, raAbort, raCancel };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
// What a data source hears: the rows changed, the current record's values changed, the cursor
// moved or the state changed.
enum class TDataEvent { deDataSetChange, deRecordChange, deScroll, deStateChange };

using TBookmark = quint64;

// The client dataset of a triplet: holds the rows in memory, keeps the changes until
// ApplyUpdates sends them through its provider, and fires the classic events in the classic
// order (handlers may nest operations on this or other datasets):
//
//   Open             BeforeOpen, AfterOpen, AfterScroll (when there are rows)
//   Close            BeforeClose, AfterClose
//   Append/Insert    [pending edit posted when modified, else cancelled] BeforeInsert,
//                    BeforeScroll, OnNewRecord, AfterInsert, AfterScroll
//   Edit             BeforeEdit, AfterEdit (Edit of an empty dataset inserts)
//   Post             BeforePost, AfterPost (OnPostError when the post fails)
//   Cancel (edit)    BeforeCancel, AfterCancel
//   Cancel (insert)  BeforeCancel, BeforeScroll, AfterCancel, AfterScroll
//   Delete           BeforeDelete, BeforeScroll, AfterDelete, AfterScroll
//   Moves            [pending edit posted or cancelled] BeforeScroll, AfterScroll
//   Locate, FindKey  BeforeScroll, and AfterScroll only when found
//   Refresh          no events; the cursor stays on the same key, and a record read again
//                    under its key keeps its bookmark
class TClientDataSet : public TDataSet {
  public:
    using TNotifyEvent = std::function<void(TClientDataSet&)>;
    using TPostErrorEvent = std::function<void(TClientDataSet&, EDatabaseError&, TDataAction&)>;
    using TReconcileErrorEvent =
        std::function<void(TClientDataSet&, EReconcileError&, TUpdateKind, TReconcileAction&)>;

    explicit TClientDataSet(const QString& name = {}, TDataSetProvider* provider = nullptr);
    ~TClientDataSet() override;

    TDataSetProvider* Provider;
    // A SELECT sent to the provider at Open instead of its own (needs poAllowCommandText).
    QString CommandText;
    // Fields, separated by ";", that order the rows and that FindKey and FindNearest search.
    // Without them, FindKey and FindNearest search the columns of the SELECT's ORDER BY.
    void SetIndexFieldNames(const QString& names);
    QString IndexFieldNames() const { return indexFieldNames_; }

    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert,
        BeforeEdit, AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete,
        AfterDelete, BeforeScroll, AfterScroll, OnNewRecord;
    TPostErrorEvent OnPostError;
    TReconcileErrorEvent OnReconcileError;

    void Open();
    // Opens without a provider, empty, with the designed fields.
    void CreateDataSet();
    void Close();
    bool Active() const override { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }
    bool Modified() const { return modified_; }

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a modified pending edit, cancels an unmodified one.
    void CheckBrowseMode();

    void First();
    void Last();
    void Next();
    void Prior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    // A dataset whose only row is being inserted is not empty: that row is current.
    bool IsEmpty() const { return records_.empty() && state_ != TDataSetState::dsInsert; }
    int RecordCount() const;
    int RecNo() const { return current_ + 1; }
    void SetRecNo(int recNo);

    // keyFields separated by ";", one value per field.
    bool Locate(const QString& keyFields, const std::vector<QVariant>& values, int options = 0);
    bool FindKey(const std::vector<QVariant>& values);
    void FindNearest(const std::vector<QVariant>& values);

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);

    // Sends the changes to the provider; gives the number of failures. maxErrors 0 stops at
    // the first failure and keeps no change, -1 applies every change. Each failure goes to
    // OnReconcileError; with no handler bound the first failure is raised as EReconcileError
    // after the apply, so it can never pass for success. Failed changes stay pending.
    int ApplyUpdates(int maxErrors);
    int ChangeCount() const;
    // Drops every pending change, back to the rows as read.
    void CancelUpdates();
    // Reads the rows again (the changes must have been applied) and keeps the cursor on the
    // record with the same key; no scroll or open events.
    void Refresh();

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Values of any row, for grids: the pending edit shows on the current row.
    QVariant RowValue(int row, int field) const;

    QVariant FieldValue(int index) const override;
    void SetFieldValue(int index, const QVariant& value) override;
    QVariant FieldOldValue(int index) const override;

    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

  private:
    enum class Status { Unmodified, Modified, Inserted };
    struct Record {
        TRow Values;
        TRow Original;
        Status State = Status::Unmodified;
        TBookmark Id = 0;
        quint64 ChangeOrder = 0;
    };

    void CheckActive() const;
    void Fire(const TNotifyEvent& event);
    void Notify(TDataEvent event);
    // Reads the rows from the provider in the order of the fields; bind makes the fields
    // match the result first (at Open), otherwise the present fields are kept (at Refresh).
    std::vector<TRow> Fetch(bool bind);
    void Load(std::vector<TRow> rows);
    void BeginInsert(bool append);
    void InternalPost();
    void MoveTo(int index);
    template <typename Move>
    bool Scroll(Move move);
    std::vector<QVariant> CurrentKey() const;
    std::vector<int> FieldIndexes(const QString& names) const;
    void SortRecords();
    std::vector<TSortField> SearchFields() const;
    int FindIndexPosition(const std::vector<QVariant>& values, bool exact) const;
    int IndexOfId(TBookmark id) const;
    void UndoChange(TBookmark id, bool deleted);
    std::vector<const Record*> PendingChanges() const;

    QString indexFieldNames_;
    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<Record> records_;
    std::vector<Record> deleted_;
    Record buffer_;
    int current_ = -1;
    int insertAt_ = 0;
    int beforeInsert_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    TBookmark nextId_ = 1;
    quint64 nextChange_ = 1;
    int disableCount_ = 0;
    bool missedEvent_ = false;
    std::vector<TDataSource*> sources_;
};

}  // namespace velkoran
