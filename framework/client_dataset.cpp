/*
 * Holds the rows a provider delivers in memory and lets callers browse, search, edit, insert and
 * delete them. Each change is logged in the record's state and change order, and deleted rows are
 * kept apart in deleted_. Each record carries an Id from nextId_ that serves as its bookmark, so
 * sorting does not lose it, and Refresh restores it by key. Edits and inserts live in buffer_ and
 * reach records_ only through Post, while Cancel drops them. State changes fire the Before/After
 * handlers and tell the attached data sources, unless DisableControls holds those events back
 * until the matching EnableControls.
 */
#include "framework/client_dataset.h"

#include <QHash>

#include <algorithm>

#include "framework/data_source.h"
#include "platform/exceptions.h"

namespace velkoran {

namespace {

// The values of the key fields as one text, for finding a record again after a new read.
QString KeyText(const std::vector<QVariant>& values, const std::vector<int>& keyFields) {
    QString text;
    for (int field : keyFields) {
        const QVariant& value = values[field];
        // A null gets a marker of its own, and any other value is prefixed with its type id, so
        // the integer 1 and the text "1" give different keys. Each field ends with a separator, so
        // neighbouring values cannot run together.
        text += IsNullValue(value)
                    ? QStringLiteral("\x01")
                    : QString::number(value.typeId()) + QLatin1Char(':') + value.toString();
        text += QLatin1Char('\x1f');
    }
    return text;
}

int CompareValues(const QVariant& a, const QVariant& b) {
    // Nulls sort before every other value and equal each other: a null a against a non-null b
    // gives 0 - 1 = -1.
    if (IsNullValue(a) || IsNullValue(b)) {
        return int(!IsNullValue(a)) - int(!IsNullValue(b));
    }
    // Two strings compare case-sensitively. Other pairs use QVariant::compare, and a pair it
    // cannot order counts as equal.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        return a.toString().compare(b.toString());
    }
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less) {
        return -1;
    }
    return order == QPartialOrdering::Greater ? 1 : 0;
}

}  // namespace

TClientDataSet::TClientDataSet(const QString& name, TDataSetProvider* provider)
    : TDataSet(name), Provider(provider) {}

TClientDataSet::~TClientDataSet() {
    // The loop runs over a copy, so sources_ may change while each source is detached.
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
        source->SetDataSet(nullptr);
    }
}

void TClientDataSet::CheckActive() const {
    if (!Active()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

void TClientDataSet::Fire(const TNotifyEvent& event) {
    // A copy, so that a handler may rebind the event it runs from.
    const TNotifyEvent handler = event;
    if (handler) {
        handler(*this);
    }
}

void TClientDataSet::Notify(TDataEvent event) {
    // While controls are disabled the event is only remembered. EnableControls then sends a single
    // deDataSetChange in place of all the held events.
    if (disableCount_ > 0) {
        missedEvent_ = true;
        return;
    }
    // A copy, so that a source's handler may add or remove sources while the event goes out.
    for (TDataSource* source : std::vector<TDataSource*>(sources_)) {
        source->DataEvent(event);
    }
}

void TClientDataSet::AddDataSource(TDataSource* source) {
    sources_.push_back(source);
}

void TClientDataSet::RemoveDataSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TClientDataSet::DisableControls() {
    ++disableCount_;
}

void TClientDataSet::EnableControls() {
    // Only the call that brings the count back to zero sends the held event. An extra call with
    // the count already at zero does nothing.
    if (disableCount_ > 0 && --disableCount_ == 0 && missedEvent_) {
        missedEvent_ = false;
        Notify(TDataEvent::deDataSetChange);
    }
}

// ---- opening and reading ----

std::vector<TRow> TClientDataSet::Fetch(bool bind) {
    // Returns the packet's rows with their columns in this dataset's field order. With bind,
    // BindFields builds the column map and each field takes its column's provider flags. Without
    // bind, each existing field is looked up by name, case-insensitively, and a missing one raises
    // an error.
    if (Provider == nullptr) {
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    }
    TDataSetProvider::TPacket packet = Provider->GetRecords(CommandText);
    std::vector<int> map;
    if (bind) {
        map = BindFields(packet.Fields);
        for (int i = 0; i < FieldCount(); ++i) {
            Fields(i).SetProviderFlags(packet.Fields[map[i]].ProviderFlags);
        }
    } else {
        for (int i = 0; i < FieldCount(); ++i) {
            const auto column =
                std::find_if(packet.Fields.begin(), packet.Fields.end(), [&](const TFieldDef& def) {
                    return def.Name.compare(Fields(i).FieldName(), Qt::CaseInsensitive) == 0;
                });
            if (column == packet.Fields.end()) {
                DatabaseError(QStringLiteral("Field '%1' not found").arg(Fields(i).FieldName()));
            }
            map.push_back(static_cast<int>(column - packet.Fields.begin()));
        }
    }
    // When the map is the identity (fields 0, 1, 2 from a packet of exactly three columns), the
    // rows are moved out as read. Otherwise each row is rebuilt, and columns no field maps to are
    // dropped.
    bool identity = map.size() == packet.Fields.size();
    for (size_t i = 0; i < map.size() && identity; ++i) {
        identity = map[i] == static_cast<int>(i);
    }
    if (identity) {
        return std::move(packet.Rows);
    }
    std::vector<TRow> rows;
    rows.reserve(packet.Rows.size());
    for (const TRow& source : packet.Rows) {
        TRow row(map.size());
        for (size_t i = 0; i < map.size(); ++i) {
            row[i] = source[map[i]];
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void TClientDataSet::Load(std::vector<TRow> rows) {
    // Replaces the records and the deleted list, giving each row the Unmodified state and a fresh
    // Id. Since nextId_ only grows here, bookmarks from before a load match nothing afterwards.
    records_.clear();
    deleted_.clear();
    records_.reserve(rows.size());
    for (TRow& row : rows) {
        records_.push_back(Record{std::move(row), {}, Status::Unmodified, nextId_++, 0});
    }
    SortRecords();
}

void TClientDataSet::Open() {
    if (Active()) {
        return;
    }
    Fire(BeforeOpen);
    Load(Fetch(true));
    state_ = TDataSetState::dsBrowse;
    // An empty result leaves current_ at -1 with bof and eof both set, and AfterScroll fires only
    // when there is a row to be on.
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterOpen);
    if (!records_.empty()) {
        Fire(AfterScroll);
    }
}

void TClientDataSet::CreateDataSet() {
    if (Active()) {
        return;
    }
    Fire(BeforeOpen);
    // Opens empty without asking the provider, and fires no AfterScroll, as there is no row.
    Load({});
    state_ = TDataSetState::dsBrowse;
    current_ = -1;
    bof_ = eof_ = true;
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterOpen);
}

void TClientDataSet::Close() {
    if (!Active()) {
        return;
    }
    Fire(BeforeClose);
    state_ = TDataSetState::dsInactive;
    // Unapplied changes and deleted rows are dropped, not applied.
    records_.clear();
    deleted_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterClose);
}

void TClientDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    // Load would discard pending changes, so any pending change stops the refresh.
    if (ChangeCount() > 0) {
        DatabaseError(QStringLiteral("Must apply updates before refreshing data"));
    }
    const std::vector<QVariant> key = CurrentKey();
    const int previous = current_;
    std::vector<int> keyFields;
    for (int i = 0; i < FieldCount(); ++i) {
        if ((Fields(i).ProviderFlags() & pfInKey) != 0) {
            keyFields.push_back(i);
        }
    }
    // A record read again under the same key keeps its bookmark.
    QHash<QString, TBookmark> bookmarks;
    // Without key fields, no bookmark survives: every record keeps the new Id that Load gave it.
    if (!keyFields.empty()) {
        for (const Record& record : records_) {
            // With duplicate keys, the later record's Id replaces the earlier one in the hash.
            bookmarks.insert(KeyText(record.Values, keyFields), record.Id);
        }
    }
    Load(Fetch(false));
    if (!bookmarks.isEmpty()) {
        for (Record& record : records_) {
            const auto kept = bookmarks.constFind(KeyText(record.Values, keyFields));
            if (kept != bookmarks.constEnd()) {
                record.Id = kept.value();
                // Each kept Id is removed once it is used, so no two new records can share it.
                bookmarks.erase(kept);
            }
        }
    }
    // The cursor first falls back to its old position, clamped: a previous -1 becomes 0, and 7
    // with five records becomes 4.
    current_ = records_.empty() ? -1 : std::min<int>(std::max(previous, 0), RecordCount() - 1);
    // key holds the old current record's key values in field order, the same order as keyFields,
    // so key[k] pairs with keyFields[k]. It is empty when there was no current record or no key
    // field.
    if (!key.empty()) {
        for (int r = 0; r < RecordCount(); ++r) {
            bool same = true;
            for (size_t k = 0; k < keyFields.size() && same; ++k) {
                same = CompareValues(records_[r].Values[keyFields[k]], key[k]) == 0;
            }
            if (same) {
                current_ = r;
                break;
            }
        }
    }
    bof_ = eof_ = records_.empty();
    Notify(TDataEvent::deDataSetChange);
}

std::vector<QVariant> TClientDataSet::CurrentKey() const {
    std::vector<QVariant> key;
    // Values come from the stored record, never from an edit buffer.
    if (current_ < 0) {
        return key;
    }
    for (int i = 0; i < FieldCount(); ++i) {
        if ((Fields(i).ProviderFlags() & pfInKey) != 0) {
            key.push_back(records_[current_].Values[i]);
        }
    }
    return key;
}

// ---- field values ----

QVariant TClientDataSet::FieldValue(int index) const {
    // In edit or insert mode the buffer holds what the user sees, so reads come from it. An index
    // out of range throws std::out_of_range from at().
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return buffer_.Values.at(index);
    }
    if (current_ < 0 || !Active()) {
        return {};
    }
    return records_[current_].Values.at(index);
}

void TClientDataSet::SetFieldValue(int index, const QVariant& value) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    // Only the buffer changes, and records_ keep the old values until Post. modified_ tells
    // CheckBrowseMode and InternalPost that there is something to post.
    buffer_.Values.at(index) = value;
    modified_ = true;
    Notify(TDataEvent::deRecordChange);
}

QVariant TClientDataSet::FieldOldValue(int index) const {
    if (current_ < 0 || state_ == TDataSetState::dsInsert || !Active()) {
        return {};
    }
    const Record& record = records_[current_];
    // An inserted record has no old values. A modified one keeps them in Original, taken at its
    // first post, and an unmodified one's current values are its old ones.
    if (record.State == Status::Inserted) {
        return {};
    }
    return record.State == Status::Modified ? record.Original.at(index) : record.Values.at(index);
}

QVariant TClientDataSet::RowValue(int row, int field) const {
    // Only edit mode substitutes the buffer. During an insert the buffer is not in records_, so
    // row indexes refer to stored records alone.
    if (row == current_ && state_ == TDataSetState::dsEdit) {
        return buffer_.Values.at(field);
    }
    return records_.at(row).Values.at(field);
}

// ---- editing ----

void TClientDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // Leaving edit or insert mode posts when a value was set and cancels otherwise.
        if (modified_) {
            Post();
        } else {
            Cancel();
        }
    }
}

void TClientDataSet::Append() {
    BeginInsert(true);
}

void TClientDataSet::Insert() {
    BeginInsert(false);
}

void TClientDataSet::BeginInsert(bool append) {
    CheckBrowseMode();
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    // beforeInsert_ is the row Cancel returns to. Insert places the new row at the current one,
    // while Append or an empty dataset places it after the last. With 5 records and current_ 2,
    // Insert gives insertAt_ 2 and Append gives 5.
    beforeInsert_ = current_;
    insertAt_ = append || current_ < 0 ? RecordCount() : current_;
    buffer_ = Record{TRow(FieldCount()), {}, Status::Inserted, nextId_++, 0};
    state_ = TDataSetState::dsInsert;
    bof_ = eof_ = false;
    Notify(TDataEvent::deStateChange);
    Fire(OnNewRecord);
    // modified_ is cleared after OnNewRecord, so defaults a handler sets there do not by
    // themselves make CheckBrowseMode post the row.
    modified_ = false;
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TClientDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        return;
    }
    // With no record to copy into the buffer, editing an empty dataset starts an insert instead.
    if (records_.empty()) {
        Insert();
        return;
    }
    Fire(BeforeEdit);
    // The buffer is a full copy of the record, Id and state included, but InternalPost takes back
    // only its values.
    buffer_ = records_[current_];
    state_ = TDataSetState::dsEdit;
    modified_ = false;
    Notify(TDataEvent::deStateChange);
    Fire(AfterEdit);
}

void TClientDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    Fire(BeforePost);
    // The loop retries InternalPost as long as OnPostError answers something other than daFail or
    // daAbort, for example after it has filled in a missing value. With no handler, the error is
    // rethrown at once.
    for (;;) {
        try {
            InternalPost();
            break;
        } catch (EDatabaseError& error) {
            TDataAction action = TDataAction::daFail;
            const TPostErrorEvent handler = OnPostError;
            if (handler) {
                handler(*this, error, action);
            }
            if (action == TDataAction::daFail) {
                throw;
            }
            if (action == TDataAction::daAbort) {
                throw EAbort(QStringLiteral("Operation aborted"));
            }
        }
    }
    Fire(AfterPost);
}

void TClientDataSet::InternalPost() {
    for (int i = 0; i < FieldCount(); ++i) {
        // Required fields are checked before anything changes, so a failure leaves records_, the
        // buffer and the state as they were.
        if (Fields(i).Required() && IsNullValue(buffer_.Values[i])) {
            DatabaseError(
                QStringLiteral("Field '%1' must have a value").arg(Fields(i).FieldName()));
        }
    }
    if (state_ == TDataSetState::dsInsert) {
        buffer_.ChangeOrder = nextChange_++;
        // Clamped, so a position past the end appends.
        insertAt_ = std::min(insertAt_, RecordCount());
        records_.insert(records_.begin() + insertAt_, std::move(buffer_));
        current_ = insertAt_;
    } else if (modified_) {
        Record& record = records_[current_];
        // Original and the change order are set only at the first modification, so later edits
        // keep the values as read and the record's place in the change log.
        if (record.State == Status::Unmodified) {
            record.Original = record.Values;
            record.State = Status::Modified;
            record.ChangeOrder = nextChange_++;
        }
        record.Values = std::move(buffer_.Values);
    }
    buffer_ = Record{};
    // After sorting, the posted row is found again by its Id, not its index, because sorting may
    // move it anywhere.
    const TBookmark id = records_[current_].Id;
    SortRecords();
    current_ = IndexOfId(id);
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = eof_ = false;
    Notify(TDataEvent::deDataSetChange);
}

void TClientDataSet::Cancel() {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) {
        return;
    }
    Fire(BeforeCancel);
    const bool wasInsert = state_ == TDataSetState::dsInsert;
    if (wasInsert) {
        Fire(BeforeScroll);
        // The cursor returns to the row that was current before the insert, clamped to the last
        // row. If there were no rows, beforeInsert_ is -1 and current_ stays -1.
        current_ = std::min(beforeInsert_, RecordCount() - 1);
    }
    buffer_ = Record{};
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    bof_ = eof_ = records_.empty();
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterCancel);
    if (wasInsert) {
        Fire(AfterScroll);
    }
}

void TClientDataSet::Delete() {
    CheckActive();
    if (state_ == TDataSetState::dsInsert) {
        // Deleting the row being inserted only cancels the insert.
        Cancel();
        return;
    }
    if (records_.empty()) {
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    }
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    // An open edit is discarded, not posted, before the row goes.
    buffer_ = Record{};
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    Record record = std::move(records_[current_]);
    records_.erase(records_.begin() + current_);
    // A record inserted since the load is simply dropped. Any other record goes to deleted_ with a
    // new change order.
    if (record.State != Status::Inserted) {
        // In the deleted list a record carries the values as read from the server.
        if (record.State == Status::Modified) {
            record.Values = std::move(record.Original);
            record.Original.clear();
        }
        record.State = Status::Unmodified;
        record.ChangeOrder = nextChange_++;
        deleted_.push_back(std::move(record));
    }
    // The cursor keeps its index, which now holds the next record, or moves to the new last one.
    // Deleting the only row gives -1.
    current_ = std::min(current_, RecordCount() - 1);
    bof_ = eof_ = records_.empty();
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

// ---- moving ----

template <typename Move>
bool TClientDataSet::Scroll(Move move) {
    // Each move first leaves edit or insert mode through CheckBrowseMode. BeforeScroll fires even
    // when the move then finds nothing, but deScroll and AfterScroll fire only when move reports
    // success.
    CheckBrowseMode();
    Fire(BeforeScroll);
    const bool moved = move();
    if (moved) {
        Notify(TDataEvent::deScroll);
        Fire(AfterScroll);
    }
    return moved;
}

void TClientDataSet::First() {
    Scroll([this] {
        current_ = records_.empty() ? -1 : 0;
        bof_ = true;
        eof_ = records_.empty();
        return true;
    });
}

void TClientDataSet::Last() {
    Scroll([this] {
        // On an empty dataset this gives -1, with bof and eof both set.
        current_ = RecordCount() - 1;
        eof_ = true;
        bof_ = records_.empty();
        return true;
    });
}

void TClientDataSet::Next() {
    Scroll([this] {
        // At the last row the cursor stays put and only eof is set. A second Next there changes
        // nothing, but it still notifies.
        if (current_ + 1 < RecordCount()) {
            ++current_;
            bof_ = eof_ = false;
        } else if (!eof_) {
            // Running off the only row leaves the start behind as well.
            bof_ = false;
            eof_ = true;
        }
        return true;
    });
}

void TClientDataSet::Prior() {
    Scroll([this] {
        // The mirror of Next: at the first row only bof is set.
        if (current_ > 0) {
            --current_;
            bof_ = eof_ = false;
        } else if (!bof_) {
            bof_ = true;
            eof_ = false;
        }
        return true;
    });
}

void TClientDataSet::MoveTo(int index) {
    // A jump always clears bof and eof, even when it lands on the first or last row.
    current_ = index;
    bof_ = eof_ = false;
}

int TClientDataSet::RecordCount() const {
    return static_cast<int>(records_.size());
}

void TClientDataSet::SetRecNo(int recNo) {
    Scroll([&] {
        // RecNo is 1-based, so 1 is index 0. Out of range, the cursor does not move and no
        // AfterScroll fires.
        if (recNo < 1 || recNo > RecordCount()) {
            return false;
        }
        MoveTo(recNo - 1);
        return true;
    });
}

std::vector<int> TClientDataSet::FieldIndexes(const QString& names) const {
    std::vector<int> indexes;
    // Semicolon-separated, trimmed, with empty parts skipped: "Name; Id;" gives two indexes.
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts)) {
        indexes.push_back(FieldByName(name.trimmed()).Index());
    }
    return indexes;
}

bool TClientDataSet::Locate(const QString& keyFields, const std::vector<QVariant>& values,
                            int options) {
    CheckActive();
    const std::vector<int> fields = FieldIndexes(keyFields);
    if (fields.size() != values.size()) {
        DatabaseError(QStringLiteral("Locate needs one value per key field"));
    }
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < fields.size(); ++k) {
        const TField& field = Fields(fields[k]);
        // Text fields keep the searched value as given, for case-insensitive and partial matching
        // on the raw text. Other fields pass it through the field's Converted first.
        const bool text =
            field.DataType() == TFieldType::ftString || field.DataType() == TFieldType::ftMemo;
        wanted.push_back(text ? values[k] : field.Converted(values[k]));
    }
    const auto matches = [&](const Record& record) {
        for (size_t k = 0; k < fields.size(); ++k) {
            const QVariant& have = record.Values[fields[k]];
            const QVariant& want = wanted[k];
            // A stored string against a non-null value uses text matching with the options.
            // Anything else must compare equal through CompareValues, so a null value finds only
            // nulls.
            if (have.typeId() == QMetaType::QString && !IsNullValue(want)) {
                const Qt::CaseSensitivity cs =
                    (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
                const QString text = have.toString();
                const bool ok = (options & loPartialKey) ? text.startsWith(want.toString(), cs)
                                                         : text.compare(want.toString(), cs) == 0;
                if (!ok) {
                    return false;
                }
            } else if (CompareValues(have, want) != 0) {
                return false;
            }
        }
        return true;
    };
    return Scroll([&] {
        // The first match in record order wins.
        const auto found = std::find_if(records_.begin(), records_.end(), matches);
        if (found == records_.end()) {
            return false;
        }
        MoveTo(static_cast<int>(found - records_.begin()));
        return true;
    });
}

void TClientDataSet::SetIndexFieldNames(const QString& names) {
    indexFieldNames_ = names;
    if (Active()) {
        CheckBrowseMode();
        // After sorting, the current record is found again by bookmark. If it cannot be found the
        // cursor goes to 0, and an empty dataset gets -1.
        const TBookmark id = GetBookmark();
        SortRecords();
        current_ = records_.empty() ? -1 : std::max(IndexOfId(id), 0);
        Notify(TDataEvent::deDataSetChange);
    }
}

void TClientDataSet::SortRecords() {
    if (indexFieldNames_.isEmpty()) {
        return;
    }
    const std::vector<int> fields = FieldIndexes(indexFieldNames_);
    // The sort is stable, so records equal on every index field keep their relative order. An
    // empty name list leaves the rows in the order they were loaded.
    std::stable_sort(records_.begin(), records_.end(), [&](const Record& a, const Record& b) {
        for (int field : fields) {
            const int order = CompareValues(a.Values[field], b.Values[field]);
            if (order != 0) {
                return order < 0;
            }
        }
        return false;
    });
}

// First record whose index fields are not below the values; with exact, only an equal one.
// Without IndexFieldNames the rows stay in the order the SELECT gave them, so its ORDER BY
// columns serve as the index.
std::vector<TSortField> TClientDataSet::SearchFields() const {
    std::vector<TSortField> fields;
    if (!indexFieldNames_.isEmpty()) {
        for (const QString& name : indexFieldNames_.split(u';', Qt::SkipEmptyParts)) {
            fields.push_back({name.trimmed(), false});
        }
    } else if (Provider != nullptr && Provider->DataSet != nullptr) {
        fields = Provider->OrderByFields();
    }
    if (fields.empty()) {
        DatabaseError(QStringLiteral("No index currently active"));
    }
    return fields;
}

int TClientDataSet::FindIndexPosition(const std::vector<QVariant>& values, bool exact) const {
    std::vector<TSortField> sort = SearchFields();
    // Only as many fields as values are compared, so two values on a three-field index search on
    // the first two, as a partial key.
    sort.resize(std::min(sort.size(), values.size()));
    std::vector<int> fields;
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < sort.size(); ++k) {
        bool number = false;
        // A sort name that parses as an integer is a 1-based column position, as ORDER BY may give
        // it: "2" means Fields(1).
        const int position = sort[k].Name.toInt(&number);
        const TField& field = number ? Fields(position - 1) : FieldByName(sort[k].Name);
        fields.push_back(field.Index());
        wanted.push_back(field.Converted(values[k]));
    }
    const auto compare = [&](const Record& record) {
        for (size_t k = 0; k < fields.size(); ++k) {
            const int order = CompareValues(record.Values[fields[k]], wanted[k]);
            if (order != 0) {
                // A descending field flips its order, so the comparison runs the way the rows are
                // sorted.
                return sort[k].Descending ? -order : order;
            }
        }
        return 0;
    };
    // A binary search, which needs records_ sorted on these fields in these directions. For the
    // value 3 over rows keyed 1, 3, 3, 5, it gives index 1, the first 3.
    const auto found = std::partition_point(records_.begin(), records_.end(),
                                            [&](const Record& r) { return compare(r) < 0; });
    if (exact && (found == records_.end() || compare(*found) != 0)) {
        return -1;
    }
    return static_cast<int>(found - records_.begin());
}

bool TClientDataSet::FindKey(const std::vector<QVariant>& values) {
    CheckActive();
    return Scroll([&] {
        const int index = FindIndexPosition(values, true);
        if (index < 0) {
            return false;
        }
        MoveTo(index);
        return true;
    });
}

void TClientDataSet::FindNearest(const std::vector<QVariant>& values) {
    CheckActive();
    Scroll([&] {
        // An empty dataset leaves the cursor where it is.
        if (records_.empty()) {
            return true;
        }
        const int index = FindIndexPosition(values, false);
        // When every row sorts below the values, the position lies past the end, so the cursor
        // lands on the last row with eof set.
        MoveTo(std::min(index, RecordCount() - 1));
        eof_ = index >= RecordCount();
        return true;
    });
}

TBookmark TClientDataSet::GetBookmark() const {
    if (!Active())
        return 0;
    // The row being inserted is the current row: once posted, its bookmark finds it; given up,
    // the bookmark finds nothing.
    if (state_ == TDataSetState::dsInsert)
        return buffer_.Id;
    // 0 stands for no record, and BookmarkValid rejects it.
    return current_ < 0 ? 0 : records_[current_].Id;
}

int TClientDataSet::IndexOfId(TBookmark id) const {
    // A linear scan, because sorting moves records. The result is -1 once the record is deleted or
    // the data is reloaded without the key surviving.
    for (int i = 0; i < RecordCount(); ++i) {
        if (records_[i].Id == id) {
            return i;
        }
    }
    return -1;
}

bool TClientDataSet::BookmarkValid(TBookmark bookmark) const {
    return bookmark != 0 && IndexOfId(bookmark) >= 0;
}

void TClientDataSet::GotoBookmark(TBookmark bookmark) {
    CheckActive();
    const int index = IndexOfId(bookmark);
    // An unknown bookmark raises an error before any scroll event fires.
    if (index < 0) {
        DatabaseError(QStringLiteral("Record not found"));
    }
    Scroll([&] {
        MoveTo(index);
        return true;
    });
}

}  // namespace velkoran
