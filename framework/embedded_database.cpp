/*
 * Creates a database file by running CREATE DATABASE through the client library with no attachment
 * or transaction, then detaches the attachment that the statement opens. Engine errors become
 * EDatabaseError carrying the engine's text.
 */
#include "framework/embedded_database.h"

#include <ibase.h>

#include <QFile>
#include <QStringList>

#include "framework/db_errors.h"

namespace velkoran {

namespace {

// The engine's message for a failed call, one line per status entry.
QString FirebirdStatusText(const ISC_STATUS* status) {
    QStringList lines;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    // fb_interpret moves the cursor past each entry it reads and returns 0 at the end of the
    // vector.
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        lines << QString::fromLocal8Bit(buffer);
    }
    return lines.join(u'\n');
}

}  // namespace

void CreateEmbeddedDatabase(const QString& filePath) {
    QString quoted = filePath;
    // Doubled quotes keep a path that holds an apostrophe inside the SQL string literal.
    quoted.replace(u'\'', QStringLiteral("''"));
    const QByteArray sql =
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252")
            .arg(quoted)
            .toLocal8Bit();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr) !=
        0) {
        throw EDatabaseError(FirebirdStatusText(status));
    }
    isc_detach_database(status, &db);
}

}  // namespace velkoran
