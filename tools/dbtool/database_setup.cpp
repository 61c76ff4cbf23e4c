/*
 * Creates, checks and drops databases either as files in a folder or on a server, using isql
 * scripts run from a temporary file. DatabaseTarget maps a place and a database to a file path or
 * to a server:name string. The other functions choose between the file path and the server path by
 * whether the place names a server. SetUpDatabase writes the schema and then the seed rows meant
 * for that database, committing after each part.
 */
#include "tools/dbtool/database_setup.h"

#include "data/schema/ddl.h"
#include "framework/embedded_database.h"
#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <stdexcept>

namespace velkoran::dbtool {

using schema::Database;

namespace {

// Doubles each single quote inside and wraps the text in quotes, e.g. it's becomes 'it''s'.
QString Quoted(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QString ConnectStatement(const QString& target) {
    return QStringLiteral("CONNECT %1 USER %2 PASSWORD %3;\n")
        .arg(Quoted(target), Quoted(kUser), Quoted(kPassword));
}

// Runs a script through isql; the engine's words on failure, empty on success. isql reads its
// standard input through a line editor that drops bytes above 127, so the script goes through
// a file.
QString RunScript(const QString& script) {
    // The script is encoded as Windows-1252 bytes to match the SET NAMES line placed before it.
    const QByteArray bytes =
        toCp1252(QStringLiteral("SET SQL DIALECT 3;\nSET NAMES WIN1252;\n") + script);
    QTemporaryFile file;
    // A short write or a failed flush would leave isql reading a partial script, so both count as
    // failure.
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("cannot write the script: ") + file.errorString();
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {"-q", "-b", "-i", file.fileName()});
    if (!isql.waitForStarted())
        return QStringLiteral("isql-fb could not be started: ") + isql.errorString();
    // Waits with no timeout, since a large script may run for a long time.
    isql.waitForFinished(-1);
    const QString output = fromCp1252(isql.readAll()).trimmed();
    // A crash or a nonzero exit both count as failure; the output becomes the error, or a fixed
    // text when isql printed nothing.
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        return output.isEmpty() ? QStringLiteral("isql-fb failed") : output;
    return {};
}

}  // namespace

QString DatabaseTarget(const Place& place, Database database) {
    const QString name = schema::DatabaseName(database);
    // With a server the target is server:name; without one it is name.fdb inside the folder, made
    // absolute.
    if (!place.server.isEmpty())
        return place.server + QLatin1Char(':') + name;
    return QDir(place.folder).absoluteFilePath(name + ".fdb");
}

bool DatabaseExists(const Place& place, Database database) {
    const QString target = DatabaseTarget(place, database);
    // A file is checked on disk; on a server a connect that succeeds means the database exists.
    if (place.server.isEmpty())
        return QFile::exists(target);
    return RunScript(ConnectStatement(target)).isEmpty();
}

void DropDatabase(const Place& place, Database database) {
    // Dropping a database that does not exist does nothing and raises no error.
    if (!DatabaseExists(place, database))
        return;
    const QString target = DatabaseTarget(place, database);
    if (place.server.isEmpty()) {
        if (!QFile::remove(target))
            throw std::runtime_error("cannot remove " + target.toStdString());
        return;
    }
    const QString error = RunScript(ConnectStatement(target) + "DROP DATABASE;\n");
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

void SetUpDatabase(const Place& place, Database database,
                   const std::vector<schema::SeedRow>& rows) {
    const QString target = DatabaseTarget(place, database);
    QString script;
    // A file database is created beforehand and the script only connects to it; on a server the
    // script itself creates the database.
    if (place.server.isEmpty()) {
        CreateEmbeddedDatabase(target);
        script = ConnectStatement(target);
    } else {
        script = schema::CreateDatabaseStatement(target, kUser, kPassword) + ";\n";
    }
    // A procedure body holds semicolons, so statements end with "^" while the schema is made.
    script += QStringLiteral("SET TERM ^ ;\n");
    for (const QString& statement : schema::SchemaStatements(database))
        script += statement + "^\n";
    script += QStringLiteral("SET TERM ; ^\nCOMMIT;\n");
    for (const schema::SeedRow& row : rows) {
        // databases is a bit set, so a row goes into each database whose bit it holds.
        if (row.databases & database)
            script += schema::InsertStatement(row, database) + ";\n";
    }
    script += QStringLiteral("COMMIT;\n");
    const QString error = RunScript(script);
    if (!error.isEmpty())
        throw std::runtime_error(target.toStdString() + ": " + error.toStdString());
}

QString AliasLines(const QString& folder) {
    QString lines;
    for (Database database : schema::kAllDatabases) {
        // Each line maps a database name to its file in the folder; the empty server makes
        // DatabaseTarget give the file path.
        lines += schema::DatabaseName(database) + " = " +
                 DatabaseTarget({QString(), folder}, database) + "\n";
    }
    return lines;
}

}  // namespace velkoran::dbtool
