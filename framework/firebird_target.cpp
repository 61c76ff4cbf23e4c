#include "framework/firebird_target.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace velkoran {

namespace {

// A Windows path starts with a drive letter and a colon; anything longer before the first colon
// is a server address.
bool HasServerPart(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    return colon == 0 || colon > 1;
}

// The database a designed path names: its folder ("dados", "interfac", "BKPPED"), or the file
// itself when it sits directly in the program's own folder ("C:\VELKORAN\TUTORIAL.BD").
QString NameFromPath(const QString& path) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    const QStringList parts = path.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        return {};
    }
    const QString file = parts.last();
    if (parts.size() >= 3 &&
        parts.at(parts.size() - 2).compare(QStringLiteral("velkoran"), Qt::CaseInsensitive) != 0) {
        return parts.at(parts.size() - 2).toLower();
    }
    return file.left(file.indexOf(u'.')).toLower();
}

}  // namespace

FirebirdTarget MapDatabaseText(const QString& databaseText, const QString& dataFolder) {
    FirebirdTarget target;
    QString server;
    QString path = databaseText;
    const bool serverPart = HasServerPart(databaseText);
    if (serverPart) {
        const qsizetype colon = databaseText.indexOf(u':');
        server = databaseText.left(colon).trimmed();
        path = databaseText.mid(colon + 1);
    }
    target.name = NameFromPath(path);
    // The designed data path without a server part is the station's own database.
    if (!serverPart && target.name == QStringLiteral("dados")) {
        target.name = QStringLiteral("local");
    }
    if (server.isEmpty()) {
        target.database = QDir(dataFolder).filePath(target.name + QStringLiteral(".fdb"));
        return target;
    }
    target.embedded = false;
    const qsizetype slash = server.indexOf(u'/');
    target.host = slash < 0 ? server : server.left(slash);
    if (slash >= 0) {
        bool ok = false;
        const int port = server.mid(slash + 1).toInt(&ok);
        target.port = ok ? port : -1;
    }
    target.database = target.name;
    return target;
}

}  // namespace velkoran
