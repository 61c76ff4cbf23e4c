#include "tools/dbtool/database_setup.h"

#include "data/schema/ddl.h"
#include "platform/cp1252.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>

namespace velkoran::dbtool {

using schema::Database;

QString DatabaseTarget(const Place& place, Database database) {
    const QString file =
        QDir(place.folder).absoluteFilePath(schema::DatabaseName(database) + ".fdb");
    return place.server.isEmpty() ? file : place.server + QLatin1Char(':') + file;
}

QByteArray SetupScript(Database database, const QString& target,
                       const std::vector<schema::SeedRow>& rows) {
    QString script = QStringLiteral("SET SQL DIALECT 3;\nSET NAMES WIN1252;\n");
    script += schema::CreateDatabaseStatement(target, kUser, kPassword) + ";\n";
    // A procedure body holds semicolons, so statements end with "^" while the schema is made.
    script += QStringLiteral("SET TERM ^ ;\n");
    for (const QString& statement : schema::SchemaStatements(database))
        script += statement + "^\n";
    script += QStringLiteral("SET TERM ; ^\nCOMMIT;\n");
    for (const schema::SeedRow& row : rows) {
        if (row.databases & database)
            script += schema::InsertStatement(row, database) + ";\n";
    }
    script += QStringLiteral("COMMIT;\n");
    return toCp1252(script);
}

bool RunScript(const QByteArray& script, QString* error) {
    // isql reads its standard input through a line editor that drops bytes above 127, so the
    // script goes through a file.
    QTemporaryFile file;
    if (!file.open() || file.write(script) != script.size() || !file.flush()) {
        *error = QStringLiteral("cannot write the script: ") + file.errorString();
        return false;
    }
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"),
               {"-q", "-b", "-user", kUser, "-password", kPassword, "-i", file.fileName()});
    if (!isql.waitForStarted()) {
        *error = QStringLiteral("isql-fb could not be started: ") + isql.errorString();
        return false;
    }
    isql.waitForFinished(-1);
    const QString output = fromCp1252(isql.readAll());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 ||
        output.contains(QLatin1String("Statement failed"))) {
        *error = output;
        return false;
    }
    return true;
}

QString AliasLines(const QString& folder) {
    QString lines;
    for (Database database : schema::kAllDatabases) {
        lines += schema::DatabaseName(database) + " = " +
                 DatabaseTarget({QString(), folder}, database) + "\n";
    }
    return lines;
}

}  // namespace velkoran::dbtool
