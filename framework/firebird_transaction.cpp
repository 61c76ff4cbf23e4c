#include "framework/firebird_transaction.h"

#include <ibase.h>

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QStringList>
#include <cstring>
#include <memory>

#include "framework/db_errors.h"
#include "framework/field.h"

namespace velkoran {

namespace {

const short kUtf8 = 4;  // character set id of UTF8, the attachment's character set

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
    if (status[0] == 1 && status[1] != 0) {
        Fail(status);
    }
}

struct SqldaDeleter {
    void operator()(XSQLDA* da) const { std::free(da); }
};
using Sqlda = std::unique_ptr<XSQLDA, SqldaDeleter>;

Sqlda MakeSqlda(short count) {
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
    return static_cast<ISC_TIME>(time.msecsSinceStartOfDay()) * 10;
}

// Gives one parameter the value's own type (the engine converts it to the column's), kept in
// storage that lives until the statement has run.
void BindValue(XSQLVAR& var, const QVariant& value, QByteArray& storage, short& indicator) {
    var.sqlind = &indicator;
    indicator = 0;
    var.sqlscale = 0;
    if (IsNullValue(value)) {
        indicator = -1;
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
            if (storage.size() > 32767) {
                throw EDatabaseError(QStringLiteral("Parameter value is too long"));
            }
            var.sqltype = SQL_TEXT + 1;
            var.sqlsubtype = value.typeId() == QMetaType::QByteArray ? 1 : kUtf8;
            break;
    }
    var.sqllen = static_cast<short>(storage.size());
    var.sqldata = storage.data();
}

int AffectedRows(ISC_STATUS* status, isc_stmt_handle& statement) {
    const char items[] = {isc_info_sql_records};
    char buffer[128];
    isc_dsql_sql_info(status, &statement, sizeof items, items, sizeof buffer, buffer);
    Check(status);
    if (buffer[0] != isc_info_sql_records) {
        return 0;
    }
    int rows = 0;
    for (const char* p = buffer + 3; *p != isc_info_end;) {
        const char type = *p++;
        const short length = static_cast<short>(isc_vax_integer(p, 2));
        p += 2;
        const int value = isc_vax_integer(p, length);
        p += length;
        if (type == isc_info_req_insert_count || type == isc_info_req_update_count ||
            type == isc_info_req_delete_count) {
            rows += value;
        }
    }
    return rows;
}

}  // namespace

FirebirdTransaction::FirebirdTransaction(const QSqlDatabase& database) {
    // The driver hands out its attachment as an isc_db_handle.
    const QVariant handle = database.driver()->handle();
    if (!database.isOpen() || handle.metaType().sizeOf() != sizeof database_) {
        throw EDatabaseError(QStringLiteral("The connection is not open"));
    }
    std::memcpy(&database_, handle.constData(), sizeof database_);
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_wait};
    ISC_STATUS_ARRAY status{};
    isc_start_transaction(status, &transaction_, 1, &database_, static_cast<short>(sizeof tpb),
                          tpb);
    Check(status);
}

FirebirdTransaction::~FirebirdTransaction() {
    if (transaction_ != 0) {
        ISC_STATUS_ARRAY status{};
        isc_rollback_transaction(status, &transaction_);
    }
}

int FirebirdTransaction::Execute(const QString& sql, const std::vector<QVariant>& values) {
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle statement = 0;
    isc_dsql_allocate_statement(status, &database_, &statement);
    Check(status);
    const auto release = qScopeGuard([&] {
        ISC_STATUS_ARRAY ignored{};
        isc_dsql_free_statement(ignored, &statement, DSQL_drop);
    });
    const QByteArray text = sql.toUtf8();
    isc_dsql_prepare(status, &transaction_, &statement, 0, text.constData(), SQL_DIALECT_V6,
                     nullptr);
    Check(status);
    Sqlda input = MakeSqlda(static_cast<short>(values.size()));
    isc_dsql_describe_bind(status, &statement, 1, input.get());
    Check(status);
    if (input->sqld != static_cast<short>(values.size())) {
        throw EDatabaseError(QStringLiteral("The statement takes %1 parameters, %2 given")
                                 .arg(input->sqld)
                                 .arg(values.size()));
    }
    std::vector<QByteArray> storage(values.size());
    std::vector<short> indicators(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        BindValue(input->sqlvar[i], values[i], storage[i], indicators[i]);
    }
    isc_dsql_execute(status, &transaction_, &statement, 1, values.empty() ? nullptr : input.get());
    Check(status);
    return AffectedRows(status, statement);
}

void FirebirdTransaction::Commit() {
    ISC_STATUS_ARRAY status{};
    isc_commit_transaction(status, &transaction_);
    Check(status);
}

void FirebirdTransaction::Rollback() {
    ISC_STATUS_ARRAY status{};
    isc_rollback_transaction(status, &transaction_);
    Check(status);
}

}  // namespace velkoran
