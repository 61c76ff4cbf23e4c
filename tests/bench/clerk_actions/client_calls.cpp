// The bench executable exports the client library's entries it defines here, so that both the
// program's code and Qt's database driver reach them first; each is passed on to the library.
#include "tests/bench/clerk_actions/client_calls.h"

#include <dlfcn.h>
#include <ibase.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace velkoran::bench {
namespace {

// One input parameter as the program bound it. The type keeps the low bit that marks a nullable
// parameter, and data holds the raw bytes, with a varying text's two-byte length prefix in front.
struct Value {
    short type = 0;
    short scale = 0;
    short subtype = 0;
    short length = 0;
    QByteArray data;
    bool null = true;
};

// A statement run while recording, kept with the database name and parameter block of the
// attachment it ran on, so that Replay can attach the same way.
struct Statement {
    QByteArray database;
    QByteArray dpb;
    QByteArray sql;
    std::vector<Value> values;
};

// Name and parameter block of an attachment the program made, kept under its handle.
struct Attachment {
    QByteArray database;
    QByteArray dpb;
};

// Set by Record and cleared by Stop. While it is false, the wrappers below still follow handles,
// but they count, time and note nothing.
bool recording = false;
int transactions = 0;
qint64 clientNanoseconds = 0;
// Filled on every successful outermost attach, whether or not recording is on. A statement on a
// connection opened before Record therefore still finds its database. Entries are never removed.
std::map<isc_db_handle, Attachment> attachments;
// Each statement handle maps to its database, set on allocation, and to its text, set on each
// successful prepare. An execute is noted only when both are found.
std::map<isc_stmt_handle, isc_db_handle> statementDatabase;
std::map<isc_stmt_handle, QByteArray> statementText;
std::vector<Statement> recorded;
// One entry per attach made during the recording, so a database attached twice counts twice in
// Stop's attaches.
std::vector<QByteArray> attachedDatabases;
// The client library calls its own entries too: only the outermost call is the program's.
thread_local int depth = 0;

// Looks up the named entry in the libraries loaded after this executable and keeps its address, so
// each name is looked up once per function type. The map is keyed by name because both allocate
// entries share one type F.
template <typename F>
F Next(const char* name) {
    static std::map<std::string, void*> found;
    void*& entry = found[name];
    if (entry == nullptr)
        entry = dlsym(RTLD_NEXT, name);
    return reinterpret_cast<F>(entry);
}

// Counts the outermost call's time while recording.
struct Nested {
    // Only the outermost call starts the timer; inner calls leave it unused.
    Nested() {
        if (++depth == 1)
            timer.start();
    }
    // Time is added when the outermost call returns, and only if recording is on at that moment.
    ~Nested() {
        if (--depth == 0 && recording)
            clientNanoseconds += timer.nsecsElapsed();
    }
    bool outermost() const { return depth == 1; }
    QElapsedTimer timer;
};

// Copies the input parameters in order, giving an empty list when there is no input area.
std::vector<Value> Values(const XSQLDA* input) {
    std::vector<Value> values;
    if (input == nullptr)
        return values;
    for (int i = 0; i < input->sqld; ++i) {
        const XSQLVAR& var = input->sqlvar[i];
        Value value;
        value.type = var.sqltype;
        value.scale = var.sqlscale;
        value.subtype = var.sqlsubtype;
        value.length = var.sqllen;
        // A parameter counts as null only when its type has the nullable bit and its indicator is
        // set and negative.
        value.null = (var.sqltype & 1) && var.sqlind != nullptr && *var.sqlind < 0;
        const short type = var.sqltype & ~1;
        if (!value.null && var.sqldata != nullptr && type != SQL_BLOB) {
            short bytes = var.sqllen;
            // A varying text keeps its two-byte prefix and at most sqllen used bytes. With sqllen
            // 10 and a prefix of 4, 6 bytes are kept.
            if (type == SQL_VARYING) {
                short used = 0;
                std::memcpy(&used, var.sqldata, sizeof used);
                bytes = static_cast<short>(sizeof used + std::min(used, var.sqllen));
            }
            value.data = QByteArray(var.sqldata, bytes);
        } else {
            // Blobs and parameters without data are kept as null; a blob's id is not copied.
            value.null = true;
        }
        values.push_back(value);
    }
    return values;
}

// Adds a statement to the recording under the attachment its database handle came from. Handles
// with no noted attachment are left out.
void Note(isc_db_handle database, const QByteArray& sql, const XSQLDA* input) {
    // Qt's driver reads the precision of scaled number columns from the system tables.
    if (!recording || sql.contains("RDB$RELATION_FIELDS"))
        return;
    const auto attachment = attachments.find(database);
    if (attachment == attachments.end())
        return;
    recorded.push_back({attachment->second.database, attachment->second.dpb, sql, Values(input)});
}

// Looks up the executed handle's database and prepared text, and notes nothing if either is
// unknown.
void NoteExecute(isc_stmt_handle* statement, const XSQLDA* input) {
    if (!recording || statement == nullptr)
        return;
    const auto database = statementDatabase.find(*statement);
    const auto text = statementText.find(*statement);
    if (database != statementDatabase.end() && text != statementText.end())
        Note(database->second, text->second, input);
}

// A length of 0 means the text ends at its first zero byte, as the client library's calls take it.
QByteArray Text(unsigned short length, const ISC_SCHAR* sql) {
    return length == 0 ? QByteArray(sql) : QByteArray(sql, length);
}

// Either of the entries that allocate a statement, which then belongs to the database.
ISC_STATUS Allocate(const char* entry, ISC_STATUS* status, isc_db_handle* db,
                    isc_stmt_handle* statement) {
    Nested nested;
    const ISC_STATUS result =
        Next<decltype(&isc_dsql_allocate_statement)>(entry)(status, db, statement);
    // Only a successful allocation ties the handle to its database. A handle value that comes back
    // later overwrites its entry.
    if (result == 0)
        statementDatabase[*statement] = *db;
    return result;
}

}  // namespace

// Starts a recording from empty. The handle maps are kept, so attachments and statements prepared
// earlier can still be noted.
void Record() {
    recorded.clear();
    attachedDatabases.clear();
    transactions = 0;
    clientNanoseconds = 0;
    recording = true;
}

// Ends the recording. Attaches counts the attaches made during it; statements counts the noted
// statements, without the system-table reads.
ClientCalls Stop() {
    recording = false;
    return {static_cast<int>(attachedDatabases.size()), static_cast<int>(recorded.size()),
            transactions, clientNanoseconds / 1e9};
}

// Runs the recorded statements again, in order, through the client library and returns the elapsed
// time minus the parts marked untimed below. The isc_ calls here go through this file's own
// wrappers, which note nothing once Stop has cleared recording, though their attaches still enter
// the attachments map.
ReplayResult Replay() {
    ReplayResult result;
    struct Open {
        isc_db_handle db = 0;
        isc_tr_handle tr = 0;
        bool timedAttach = false;
    };
    // One attachment and one transaction per database name, opened by the first statement for that
    // name.
    std::map<QByteArray, Open> open;
    QElapsedTimer timer;
    qint64 untimed = 0;
    timer.start();
    ISC_STATUS_ARRAY status{};
    // A read-committed, record-version, no-wait write transaction that carries every replayed
    // statement of its database.
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_nowait};
    for (const Statement& statement : recorded) {
        auto [entry, added] = open.try_emplace(statement.database);
        Open& target = entry->second;
        if (added) {
            // An attachment the program kept needs none in the baseline either.
            target.timedAttach = std::find(attachedDatabases.begin(), attachedDatabases.end(),
                                           statement.database) != attachedDatabases.end();
            QElapsedTimer attach;
            attach.start();
            isc_attach_database(status, 0, statement.database.constData(), &target.db,
                                static_cast<short>(statement.dpb.size()),
                                statement.dpb.constData());
            isc_start_transaction(status, &target.tr, 1, &target.db, sizeof tpb, tpb);
            // The savepoint lets the final loop undo every replayed change and still commit the
            // transaction.
            isc_dsql_execute_immediate(status, &target.db, &target.tr, 0, "savepoint REPLAY", 3,
                                       nullptr);
            if (!target.timedAttach)
                untimed += attach.nsecsElapsed();
        }
        isc_stmt_handle handle = 0;
        isc_dsql_allocate_statement(status, &target.db, &handle);
        // Room for 100 columns at first; prepare reports the real count in sqld.
        XSQLDA* output = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(100)));
        output->version = SQLDA_VERSION1;
        output->sqln = 100;
        bool ran = isc_dsql_prepare(status, &target.tr, &handle, 0, statement.sql.constData(), 3,
                                    output) == 0;
        // For example, a select of 130 columns leaves sqld at 130, above sqln 100, so the area is
        // made again for 130 and described anew.
        if (ran && output->sqld > output->sqln) {
            const short columnCount = output->sqld;
            std::free(output);
            output = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(columnCount)));
            output->version = SQLDA_VERSION1;
            output->sqln = columnCount;
            ran = isc_dsql_describe(status, &handle, 3, output) == 0;
        }
        if (ran) {
            const auto count = static_cast<short>(statement.values.size());
            XSQLDA* input =
                static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(std::max<short>(count, 1))));
            input->version = SQLDA_VERSION1;
            input->sqln = std::max<short>(count, 1);
            input->sqld = count;
            std::vector<QByteArray> storage(count);
            std::vector<short> nulls(count);
            for (short i = 0; i < count; ++i) {
                const Value& value = statement.values[i];
                XSQLVAR& var = input->sqlvar[i];
                // Every parameter is sent as nullable so the recorded indicator applies. A blob
                // goes as null text of length 0.
                var.sqltype = static_cast<short>((value.type & ~1) == SQL_BLOB ? SQL_TEXT | 1
                                                                               : value.type | 1);
                var.sqlscale = value.scale;
                var.sqlsubtype = value.subtype;
                storage[i] = value.data;
                // The buffer is never shorter than the declared length plus 2 and keeps every
                // recorded byte. A varying text declared as 10 and recorded as 6 bytes gets 12.
                storage[i].resize(std::max<qsizetype>(value.length + 2, storage[i].size()));
                var.sqllen = (value.type & ~1) == SQL_BLOB ? 0 : value.length;
                var.sqldata = storage[i].data();
                nulls[i] = value.null ? -1 : 0;
                var.sqlind = &nulls[i];
            }
            std::vector<QByteArray> columns(output->sqld);
            std::vector<short> columnNulls(output->sqld);
            for (short i = 0; i < output->sqld; ++i) {
                XSQLVAR& var = output->sqlvar[i];
                // Each result column gets its declared length plus 2 bytes, room for a varying
                // text's prefix, and its own null indicator.
                columns[i].resize(var.sqllen + 2);
                var.sqldata = columns[i].data();
                var.sqlind = &columnNulls[i];
            }
            ran =
                isc_dsql_execute(status, &target.tr, &handle, 3, count > 0 ? input : nullptr) == 0;
            if (ran && output->sqld > 0) {
                ISC_STATUS fetched = 0;
                // Fetches every row so that reading them falls in the time. Status 100 marks the
                // end of the rows; any other nonzero status counts the statement as failed.
                while ((fetched = isc_dsql_fetch(status, &handle, 3, output)) == 0) {
                }
                ran = fetched == 100;
            }
            std::free(input);
        }
        // A failed prepare, describe, execute or fetch each count once here, and the statement is
        // still freed.
        if (!ran)
            ++result.failed;
        std::free(output);
        isc_dsql_free_statement(status, &handle, DSQL_drop);
    }
    for (auto& [database, target] : open) {
        QElapsedTimer detach;
        detach.start();
        // The changes are undone, for the program's own are in the database already, but
        // the commit still writes what it would have.
        isc_dsql_execute_immediate(status, &target.db, &target.tr, 0,
                                   "rollback to savepoint REPLAY", 3, nullptr);
        isc_commit_transaction(status, &target.tr);
        isc_detach_database(status, &target.db);
        // For a database the program kept attached, half of the time of the rollback, commit and
        // detach is left out of the result.
        if (!target.timedAttach)
            untimed += detach.nsecsElapsed() / 2;
    }
    result.seconds = (timer.nsecsElapsed() - untimed) / 1e9;
    return result;
}

}  // namespace velkoran::bench

using velkoran::bench::Nested;

extern "C" {

// An outermost successful attach is always noted under its handle, but it is added to
// attachedDatabases only while recording.
ISC_STATUS ISC_EXPORT isc_attach_database(ISC_STATUS* status, short length, const ISC_SCHAR* name,
                                          isc_db_handle* db, short dpbLength,
                                          const ISC_SCHAR* dpb) {
    using namespace velkoran::bench;
    Nested nested;
    const ISC_STATUS result = Next<decltype(&isc_attach_database)>("isc_attach_database")(
        status, length, name, db, dpbLength, dpb);
    if (nested.outermost() && result == 0) {
        const QByteArray database = Text(static_cast<unsigned short>(length), name);
        attachments[*db] = {database, QByteArray(dpb, dpbLength)};
        if (recording)
            attachedDatabases.push_back(database);
    }
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_allocate_statement(ISC_STATUS* status, isc_db_handle* db,
                                                  isc_stmt_handle* statement) {
    // Both allocate entries share one body and differ only in the name looked up.
    return velkoran::bench::Allocate("isc_dsql_allocate_statement", status, db, statement);
}

ISC_STATUS ISC_EXPORT isc_dsql_alloc_statement2(ISC_STATUS* status, isc_db_handle* db,
                                                isc_stmt_handle* statement) {
    return velkoran::bench::Allocate("isc_dsql_alloc_statement2", status, db, statement);
}

// The text is kept for every successful prepare, at any depth and whether or not recording, so a
// statement prepared before Record is still noted when it runs during the recording.
ISC_STATUS ISC_EXPORT isc_dsql_prepare(ISC_STATUS* status, isc_tr_handle* tr,
                                       isc_stmt_handle* statement, unsigned short length,
                                       const ISC_SCHAR* sql, unsigned short dialect,
                                       XSQLDA* output) {
    using namespace velkoran::bench;
    Nested nested;
    const ISC_STATUS result = Next<decltype(&isc_dsql_prepare)>("isc_dsql_prepare")(
        status, tr, statement, length, sql, dialect, output);
    if (result == 0)
        statementText[*statement] = Text(length, sql);
    return result;
}

ISC_STATUS ISC_EXPORT isc_dsql_execute(ISC_STATUS* status, isc_tr_handle* tr,
                                       isc_stmt_handle* statement, unsigned short dialect,
                                       const XSQLDA* input) {
    using namespace velkoran::bench;
    Nested nested;
    // Noted before the library runs it, so an execute that then fails is recorded too.
    if (nested.outermost())
        NoteExecute(statement, input);
    return Next<decltype(&isc_dsql_execute)>("isc_dsql_execute")(status, tr, statement, dialect,
                                                                 input);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute2(ISC_STATUS* status, isc_tr_handle* tr,
                                        isc_stmt_handle* statement, unsigned short dialect,
                                        const XSQLDA* input, const XSQLDA* output) {
    using namespace velkoran::bench;
    Nested nested;
    // Same as isc_dsql_execute; the output area is passed on untouched.
    if (nested.outermost())
        NoteExecute(statement, input);
    return Next<decltype(&isc_dsql_execute2)>("isc_dsql_execute2")(status, tr, statement, dialect,
                                                                   input, output);
}

ISC_STATUS ISC_EXPORT isc_dsql_execute_immediate(ISC_STATUS* status, isc_db_handle* db,
                                                 isc_tr_handle* tr, unsigned short length,
                                                 const ISC_SCHAR* sql, unsigned short dialect,
                                                 const XSQLDA* input) {
    using namespace velkoran::bench;
    Nested nested;
    // Runs without a prepared handle, so it is noted through the database handle; a null database
    // pointer is skipped.
    if (nested.outermost() && db != nullptr)
        Note(*db, Text(length, sql), input);
    return Next<decltype(&isc_dsql_execute_immediate)>("isc_dsql_execute_immediate")(
        status, db, tr, length, sql, dialect, input);
}

ISC_STATUS ISC_EXPORT isc_detach_database(ISC_STATUS* status, isc_db_handle* db) {
    using namespace velkoran::bench;
    // Only timed: while recording, its time adds to the client's seconds.
    Nested nested;
    return Next<decltype(&isc_detach_database)>("isc_detach_database")(status, db);
}

ISC_STATUS ISC_EXPORT isc_dsql_fetch(ISC_STATUS* status, isc_stmt_handle* statement,
                                     unsigned short dialect, const XSQLDA* output) {
    using namespace velkoran::bench;
    // Only timed, so fetching rows counts toward the client's seconds.
    Nested nested;
    return Next<decltype(&isc_dsql_fetch)>("isc_dsql_fetch")(status, statement, dialect, output);
}

ISC_STATUS ISC_EXPORT isc_commit_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
    using namespace velkoran::bench;
    Nested nested;
    // Each outermost commit while recording counts as one transaction.
    if (nested.outermost() && recording)
        ++transactions;
    return Next<decltype(&isc_commit_transaction)>("isc_commit_transaction")(status, tr);
}

ISC_STATUS ISC_EXPORT isc_rollback_transaction(ISC_STATUS* status, isc_tr_handle* tr) {
    using namespace velkoran::bench;
    Nested nested;
    // A rollback counts as a transaction the same way a commit does.
    if (nested.outermost() && recording)
        ++transactions;
    return Next<decltype(&isc_rollback_transaction)>("isc_rollback_transaction")(status, tr);
}

}  // extern "C"
