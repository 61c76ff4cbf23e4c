/*
 * Maps Windows share paths onto one local folder. isSharePath recognises two leading separators
 * followed by a server and a share name; localPathOfShare drops those names and resolves the rest
 * under shareRoot, which is the configured root or else the program folder.
 */
#include "platform/share_path.h"

#include "platform/program_folder.h"
#include "platform/text_file.h"

#include <QDir>
#include <QRegularExpression>

namespace velkoran {

namespace {

QString& configuredRoot() {
    static QString root;
    return root;
}

bool isSeparator(QChar c) {
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

}  // namespace

bool isSharePath(const QString& path) {
    // The server and the share may be empty, as in the demo's "\\\\Interfac01": such a path
    // maps under the share root like any other.
    static const QRegularExpression share(QStringLiteral(R"(^[\\/]{2}[^\\/]*[\\/][^\\/]*)"));
    return share.match(path).hasMatch();
}

QString localPathOfShare(const QString& sharePath) {
    if (!isSharePath(sharePath)) {
        return {};
    }
    qsizetype i = 2;
    // Counts two more separators past the leading pair, so for "\\srv\data\a\b.txt" i stops just
    // after "data\" and the rest is "a\b.txt".
    for (int separators = 0; i < sharePath.size() && separators < 2; ++i) {
        separators += isSeparator(sharePath[i]) ? 1 : 0;
    }
    QString rest = sharePath.mid(i);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    rest = QDir::cleanPath(rest);
    // After cleaning, a rest beginning with ".." would leave the root, and one beginning with "/"
    // (from "\\srv\data\\x") would not be under it, so both give an empty text.
    if (rest == QLatin1String("..") || rest.startsWith(QLatin1String("../")) ||
        rest.startsWith(QLatin1Char('/'))) {
        return {};
    }
    const QString root = shareRoot();
    return rest == QLatin1String(".") ? root : findFileIgnoringCase(root + rest);
}

QString shareRoot() {
    return configuredRoot().isEmpty() ? ProgramFolder() : configuredRoot();
}

void setShareRoot(const QString& folder) {
    // A non-empty root always gets a trailing "/" so that the rest can be appended to it directly.
    configuredRoot() =
        folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace velkoran
