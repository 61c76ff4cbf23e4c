/*
 * Wraps one Firebird transaction on the attachment of an open QSqlDatabase, using the client
 * library's DSQL calls directly. A Statement is prepared inside its transaction and owns
 * descriptors sized to it, plus the buffers its parameters are bound from and its columns fetched
 * into. Run binds and executes; Execute adds the affected row count; Select fetches every row and
 * closes the cursor. BindValue and ValueOf carry values between QVariant and the engine's types.
 * Each failed call raises EDatabaseError with the engine's text.
 */
#include "framework/firebird_transaction.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>

#include "framework/db_errors.h"
#include "framework/field.h"
#include "framework/quiet_release.h"

namespace velkoran {

namespace {

// Text parameters are sent in this character set, and the engine converts them to the column's.
const short kUtf8 = 4;  // character set id of UTF8, the attachment's character set
// Seconds a statement waits for a row that another transaction holds.
constexpr char kLockTimeoutSeconds = 5;

// Joins every status entry's message, decoded as UTF-8 like the attachment, into one line.
[[noreturn]] void Fail(const ISC_STATUS* status) {
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        lines << QString::fromUtf8(buffer);
    }
    throw EDatabaseError(lines.join(u' '));
}

void Check(const ISC_STATUS* status) {
    // A status vector holds an error when its first entry is 1 and the code after it is nonzero; a
    // zero code means success, even with warnings following.
    if (status[0] == 1 && status[1] != 0) {
        Fail(status);
    }
}

struct SqldaDeleter {
    void operator()(XSQLDA* da) const { std::free(da); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda MakeSqlda(short count) {
    // sqln is the capacity and sqld, set by the engine, the count it needs; a count of zero still
    // gets one entry, and calloc zeroes every field the engine does not fill.
    Sqlda da(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(std::max<short>(count, 1)))));
    da->version = SQLDA_VERSION1;
    da->sqln = std::max<short>(count, 1);
    return da;
}

ISC_DATE EncodeDate(const QDate& date) {
    // Days since 17 November 1858.
    return static_cast<ISC_DATE>(date.toJulianDay() - 2400001);
}

ISC_TIME EncodeTime(const QTime& time) {
    // The engine counts time in units of 100 microseconds: 14:30 is 52,200,000 ms, stored as
    // 522,000,000.
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// Gives one parameter the value's own type (the engine converts it to the column's), kept in
// storage that lives until the statement has run.
void BindValue(XSQLVAR& var, const QVariant& value, QByteArray& storage, short& indicator) {
    // The indicator and storage belong to the Statement's buffers, so these pointers stay valid
    // through isc_dsql_execute.
    var.sqlind = &indicator;
    indicator = 0;
    var.sqlscale = 0;
    // A date never set (an invalid QDate) has no day number: it is bound as no value, as the
    // null it stands for.
    const bool noDate = value.typeId() == QMetaType::QDate && !value.toDate().isValid();
    if (IsNullValue(value) || noDate) {
        indicator = -1;
        // A null goes as nullable text with indicator -1; the one-byte storage only gives sqldata
        // a valid address.
        var.sqltype = SQL_TEXT + 1;
        var.sqllen = 0;
        storage = QByteArray(1, '\0');
        var.sqldata = storage.data();
        return;
    }
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Bool: {
            // Integers and booleans all go as 64-bit integers with scale 0.
            const ISC_INT64 number = value.toLongLong();
            storage = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
            var.sqltype = SQL_INT64 + 1;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double number = value.toDouble();
            storage = QByteArray(reinterpret_cast<const char*>(&number), sizeof number);
            var.sqltype = SQL_DOUBLE + 1;
            break;
        }
        case QMetaType::QDate: {
            const ISC_DATE date = EncodeDate(value.toDate());
            storage = QByteArray(reinterpret_cast<const char*>(&date), sizeof date);
            var.sqltype = SQL_TYPE_DATE + 1;
            break;
        }
        case QMetaType::QTime: {
            const ISC_TIME time = EncodeTime(value.toTime());
            storage = QByteArray(reinterpret_cast<const char*>(&time), sizeof time);
            var.sqltype = SQL_TYPE_TIME + 1;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime moment = value.toDateTime();
            const ISC_TIMESTAMP stamp{EncodeDate(moment.date()), EncodeTime(moment.time())};
            storage = QByteArray(reinterpret_cast<const char*>(&stamp), sizeof stamp);
            var.sqltype = SQL_TIMESTAMP + 1;
            break;
        }
        default:
            storage = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                              : value.toString().toUtf8();
            // sqllen is a short, so a longer value cannot be described.
            if (storage.size() > 32767) {
                throw EDatabaseError(QStringLiteral("Parameter value is too long"));
            }
            var.sqltype = SQL_TEXT + 1;
            // For text, the sub-type carries the character set: 1 (OCTETS) for raw bytes, UTF8
            // otherwise.
            var.sqlsubtype = value.typeId() == QMetaType::QByteArray ? 1 : kUtf8;
            break;
    }
    var.sqllen = static_cast<short>(storage.size());
    var.sqldata = storage.data();
}

int AffectedRows(ISC_STATUS* status, isc_stmt_handle& statement) {
    // Asks the statement for the operation counters of its last execution.
    const char items[] = {isc_info_sql_records};
    char buffer[128];
    isc_dsql_sql_info(status, &statement, sizeof items, items, sizeof buffer, buffer);
    Check(status);
    // A reply that does not start with the requested item counts as no rows.
    if (buffer[0] != isc_info_sql_records) {
        return 0;
    }
    // The reply is walked within the buffer: a damaged or cut reply ends the walk, it never
    // reads past the buffer.
    int rows = 0;
    const char* const end = buffer + sizeof buffer;
    // The item byte and a two-byte length come first, so the counters begin at offset 3. Each
    // counter is a type byte, a two-byte little-endian length and the value.
    for (const char* p = buffer + 3; p < end && *p != isc_info_end;) {
        const char type = *p++;
        if (end - p < 2) {
            break;
        }
        const short length = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        // Counters are at most four bytes long; any other length is treated as damage.
        if (length < 0 || length > 4 || end - p < length) {
            break;
        }
        const int value = isc_vax_integer(p, length);
        p += length;
        // Select counts are not added. For example, an UPDATE of 3 rows reports an update count of
        // 3 and returns 3.
        if (type == isc_info_req_insert_count || type == isc_info_req_update_count ||
            type == isc_info_req_delete_count) {
            rows += value;
        }
    }
    return rows;
}

// The column as the rest of the framework describes it, with the types Qt's driver gives.
TFieldDef ColumnOf(const XSQLVAR& var) {
    TFieldDef def;
    // The alias is the name the query gives the column; padding blanks are trimmed.
    def.Name = QString::fromUtf8(var.aliasname, var.aliasname_length).trimmed();
    // The low bit of sqltype only flags nullability and is masked off.
    switch (var.sqltype & ~1) {
        case SQL_SHORT:
        case SQL_LONG:
            // A scaled integer, such as NUMERIC(15,2) with scale -2, becomes a float field,
            // matching the double that ValueOf returns for it.
            def.DataType = var.sqlscale < 0 ? TFieldType::ftFloat : TFieldType::ftInteger;
            break;
        case SQL_INT64:
            def.DataType = var.sqlscale < 0 ? TFieldType::ftFloat : TFieldType::ftLargeint;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            def.DataType = TFieldType::ftFloat;
            break;
        case SQL_TYPE_DATE:
            def.DataType = TFieldType::ftDate;
            break;
        case SQL_TYPE_TIME:
            def.DataType = TFieldType::ftTime;
            break;
        case SQL_TIMESTAMP:
            def.DataType = TFieldType::ftDateTime;
            break;
        case SQL_BLOB:
            def.DataType = TFieldType::ftBlob;
            break;
        default:
            def.DataType = TFieldType::ftString;
            // A text column's sqllen is in bytes, and UTF8 takes at most 4 bytes per character:
            // VARCHAR(20) describes 80 bytes and gives Size 20.
            def.Size = var.sqllen / 4;
    }
    return def;
}

template <typename T>
T Read(const char* data) {
    T value;
    // memcpy reads from a buffer that may not be aligned for T.
    std::memcpy(&value, data, sizeof value);
    return value;
}

// Divided by the exact power of ten, as the engine does when it gives the column as a double:
// the value is then the double nearest to the number stored, and the same the engine compares.
QVariant Scaled(qint64 value, short scale) {
    if (scale < 0) {
        // Example: 12345 with scale -2 gives 12345 / 100.0 = 123.45.
        return static_cast<double>(value) / std::pow(10.0, -scale);
    }
    return value;
}

QVariant ValueOf(const XSQLVAR& var) {
    const char* data = var.sqldata;
    switch (var.sqltype & ~1) {
        case SQL_VARYING:
            // A VARCHAR buffer starts with its two-byte length, followed by the bytes.
            return QString::fromUtf8(data + 2, Read<short>(data));
        case SQL_TEXT:
            // A CHAR column keeps its padding blanks.
            return QString::fromUtf8(data, var.sqllen);
        case SQL_SHORT:
            return var.sqlscale < 0 ? Scaled(Read<short>(data), var.sqlscale)
                                    : QVariant(int(Read<short>(data)));
        case SQL_LONG:
            return var.sqlscale < 0 ? Scaled(Read<ISC_LONG>(data), var.sqlscale)
                                    : QVariant(int(Read<ISC_LONG>(data)));
        case SQL_INT64:
            return Scaled(Read<ISC_INT64>(data), var.sqlscale);
        case SQL_FLOAT:
            return double(Read<float>(data));
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Read<double>(data);
        case SQL_TYPE_DATE:
            // The inverse of EncodeDate: day 0 is 17 November 1858.
            return QDate::fromJulianDay(Read<ISC_DATE>(data) + 2400001);
        case SQL_TYPE_TIME:
            // The division drops the tenths of a millisecond.
            return QTime::fromMSecsSinceStartOfDay(static_cast<int>(Read<ISC_TIME>(data) / 10));
        case SQL_TIMESTAMP: {
            const auto stamp = Read<ISC_TIMESTAMP>(data);
            return QDateTime(
                QDate::fromJulianDay(stamp.timestamp_date + 2400001),
                QTime::fromMSecsSinceStartOfDay(static_cast<int>(stamp.timestamp_time / 10)));
        }
        case SQL_BOOLEAN:
            return bool(Read<FB_BOOLEAN>(data));
        default:
            // Any other type reads as an invalid QVariant, that is, as NULL.
            return {};
    }
}

}  // namespace

FirebirdTransaction::FirebirdTransaction(const QSqlDatabase& database) {
    // The driver hands out its attachment as an isc_db_handle.
    const QVariant handle = database.driver()->handle();
    // The handle's size must match isc_db_handle's, because the raw copy below takes exactly that
    // many bytes.
    if (!database.isOpen() || handle.metaType().sizeOf() != sizeof database_) {
        throw EDatabaseError(QStringLiteral("The connection is not open"));
    }
    std::memcpy(&database_, handle.constData(), sizeof database_);
    // A row another station holds is waited for, but not for ever: the wait ends with the
    // engine's lock time-out error, which the caller reports, instead of freezing the screen.
    static const char tpb[] = {isc_tpb_version3,
                               isc_tpb_write,
                               isc_tpb_read_committed,
                               isc_tpb_rec_version,
                               isc_tpb_wait,
                               isc_tpb_lock_timeout,
                               1,
                               kLockTimeoutSeconds};
    // Record versions let a read see the latest committed version instead of waiting on
    // uncommitted changes; the 1 is the length of the time-out value that follows.
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &transaction_, 1, &database_, static_cast<short>(sizeof tpb),
                          tpb);
    Check(status);
}

FirebirdTransaction::~FirebirdTransaction() {
    // A successful Commit or Rollback zeroes the handle, so then nothing runs here.
    if (transaction_ != 0) {
        ReleaseQuietly([this] {
            ISC_STATUS_ARRAY status{};
            isc_rollback_transaction(status, &transaction_);
        });
    }
}

// The descriptions of a prepared statement's parameters and columns, and the storage of the
// values bound to it.
struct FirebirdTransaction::Statement::Buffers {
    // The first prepare has room for twenty columns; a larger statement is described again with
    // exact room.
    Sqlda output = MakeSqlda(20);
    Sqlda input;
    // storage and indicators back the bound parameters, while columns and nulls back the fetched
    // row.
    std::vector<QByteArray> storage;
    std::vector<short> indicators;
    std::vector<QByteArray> columns;
    std::vector<short> nulls;
};

FirebirdTransaction::Statement::Statement(FirebirdTransaction& owner, const QString& sql)
    : owner_(owner), buffers_(std::make_unique<Buffers>()) {
    // No destructor runs for a statement whose prepare fails: its handle is freed here.
    auto release = qScopeGuard([this] { Free(); });
    ISC_STATUS_ARRAY status{};
    isc_dsql_allocate_statement(status, &owner_.database_, &statement_);
    Check(status);
    const QByteArray text = sql.toUtf8();
    Sqlda& output = buffers_->output;
    isc_dsql_prepare(status, &owner_.transaction_, &statement_, 0, text.constData(), SQL_DIALECT_V6,
                     output.get());
    Check(status);
    // The prepare sets sqld to the real column count; when that exceeds the 20 slots, a new
    // descriptor of that size is described again.
    if (output->sqld > output->sqln) {
        output = MakeSqlda(output->sqld);
        isc_dsql_describe(status, &statement_, 1, output.get());
        Check(status);
    }
    Sqlda& input = buffers_->input;
    input = MakeSqlda(20);
    // Parameters are described the same way, with the same resize when there are more than 20.
    isc_dsql_describe_bind(status, &statement_, 1, input.get());
    Check(status);
    if (input->sqld > input->sqln) {
        input = MakeSqlda(input->sqld);
        isc_dsql_describe_bind(status, &statement_, 1, input.get());
        Check(status);
    }
    // The columns are read into buffers of their described size, each with its null flag.
    buffers_->columns.resize(output->sqld);
    buffers_->nulls.resize(output->sqld);
    for (int i = 0; i < output->sqld; ++i) {
        XSQLVAR& var = output->sqlvar[i];
        const int type = var.sqltype & ~1;
        // A VARCHAR buffer carries two extra bytes for its length prefix.
        buffers_->columns[i] = QByteArray(var.sqllen + (type == SQL_VARYING ? 2 : 0), '\0');
        var.sqldata = buffers_->columns[i].data();
        // Every column is marked nullable, so the engine reports NULL through the indicator.
        var.sqltype |= 1;
        var.sqlind = &buffers_->nulls[i];
    }
    // Only a complete prepare keeps the handle for the destructor.
    release.dismiss();
}

FirebirdTransaction::Statement::~Statement() {
    Free();
}

void FirebirdTransaction::Statement::Free() noexcept {
    if (statement_ != 0) {
        ReleaseQuietly([this] {
            ISC_STATUS_ARRAY ignored{};
            isc_dsql_free_statement(ignored, &statement_, DSQL_drop);
        });
    }
}

void FirebirdTransaction::Statement::Run(const std::vector<QVariant>& values) {
    XSQLDA& input = *buffers_->input;
    // Example: "WHERE ID = ?" run with two values raises "The statement takes 1 parameters, 2
    // given".
    if (input.sqld != static_cast<short>(values.size())) {
        throw EDatabaseError(QStringLiteral("The statement takes %1 parameters, %2 given")
                                 .arg(input.sqld)
                                 .arg(values.size()));
    }
    // Resizing before binding keeps the addresses BindValue stores valid until execution; each Run
    // binds anew.
    buffers_->storage.resize(values.size());
    buffers_->indicators.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        BindValue(input.sqlvar[i], values[i], buffers_->storage[i], buffers_->indicators[i]);
    }
    ISC_STATUS_ARRAY status{};
    // No input descriptor is passed when there are no parameters.
    isc_dsql_execute(status, &owner_.transaction_, &statement_, 1,
                     values.empty() ? nullptr : &input);
    Check(status);
}

int FirebirdTransaction::Statement::Execute(const std::vector<QVariant>& values) {
    Run(values);
    ISC_STATUS_ARRAY status{};
    // The counts come from the execution just run.
    return AffectedRows(status, statement_);
}

FirebirdTransaction::TResult FirebirdTransaction::Statement::Select(
    const std::vector<QVariant>& values) {
    XSQLDA& output = *buffers_->output;
    TResult result;
    // Columns are described before the statement runs, so an empty result still has its columns.
    for (int i = 0; i < output.sqld; ++i) {
        result.Columns.push_back(ColumnOf(output.sqlvar[i]));
    }
    Run(values);
    ISC_STATUS_ARRAY status{};
    ISC_STATUS fetched = 0;
    // isc_dsql_fetch returns 0 for each row, 100 at the end of the cursor and any other value on
    // error.
    while ((fetched = isc_dsql_fetch(status, &statement_, 1, &output)) == 0) {
        TRow row(output.sqld);
        for (int i = 0; i < output.sqld; ++i) {
            const XSQLVAR& var = output.sqlvar[i];
            // A NULL column leaves its slot as an invalid QVariant.
            if (*var.sqlind < 0) {
                continue;
            }
            // A blob column holds only an id; its contents are read through the transaction.
            row[i] = (var.sqltype & ~1) == SQL_BLOB ? owner_.ReadBlob(var.sqldata) : ValueOf(var);
        }
        result.Rows.push_back(std::move(row));
    }
    // The cursor closes so that the statement can run again.
    ReleaseQuietly([this] {
        ISC_STATUS_ARRAY ignored{};
        isc_dsql_free_statement(ignored, &statement_, DSQL_close);
    });
    // Code 100 is the end of the cursor; any other code is raised, after the cursor has closed.
    if (fetched != 100) {
        Check(status);
    }
    return result;
}

std::unique_ptr<FirebirdTransaction::Statement> FirebirdTransaction::Prepare(const QString& sql) {
    // The Statement keeps a reference to this transaction and must not outlive it.
    return std::make_unique<Statement>(*this, sql);
}

int FirebirdTransaction::Execute(const QString& sql, const std::vector<QVariant>& values) {
    // A one-off statement is prepared, run and freed within the call.
    return Statement(*this, sql).Execute(values);
}

FirebirdTransaction::TResult FirebirdTransaction::Select(const QString& sql,
                                                         const std::vector<QVariant>& values) {
    return Statement(*this, sql).Select(values);
}

QByteArray FirebirdTransaction::ReadBlob(const char* id) {
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD quad;
    // The column buffer holds the blob id, which is copied into an ISC_QUAD.
    std::memcpy(&quad, id, sizeof quad);
    isc_open_blob2(status, &database_, &transaction_, &blob, &quad, 0, nullptr);
    Check(status);
    QByteArray bytes;
    char segment[8192];
    unsigned short length = 0;
    for (;;) {
        // isc_segment means the segment was larger than the buffer and the rest comes on the next
        // call, so both it and 0 append what was read.
        const ISC_STATUS got = isc_get_segment(status, &blob, &length, sizeof segment, segment);
        if (got != 0 && got != isc_segment) {
            break;
        }
        bytes.append(segment, length);
    }
    isc_close_blob(status, &blob);
    return bytes;
}

void FirebirdTransaction::Commit() {
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &transaction_);
    // After a failed commit the handle stays set, and the destructor then rolls the transaction
    // back.
    Check(status);
}

void FirebirdTransaction::Rollback() {
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, &transaction_);
    Check(status);
}

}  // namespace velkoran
