/*
 * Reads and writes the system's Windows-1252 text files and resolves file names regardless of
 * case. Reading goes through readBytes, then splitLines, which decodes each line on its own.
 * Writing encodes every line, ends it with CR LF and hands the bytes to replaceFile, which writes
 * through QSaveFile. findFileIgnoringCase walks a path one component at a time with matchEntry.
 */
#include "platform/text_file.h"

#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velkoran {

namespace {

std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// The entry of the folder named like the given one, exact spelling first.
QString matchEntry(const QString& folder, const QString& name) {
    // An empty folder stands for "/", the folder above the first name of an absolute path.
    const QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    // The exact spelling is tried first, so of two entries differing only in case the one spelled
    // as given wins.
    if (dir.exists(name)) {
        return name;
    }
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return entry;
        }
    }
    return {};
}

}  // namespace

QStringList splitLines(const QByteArray& contents) {
    QStringList lines;
    qsizetype start = 0;
    // CR, LF and CR LF each end one line: "a\r\n\r\nb" gives "a", "" and "b", and an end after the
    // last line adds no empty line.
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c != '\r' && c != '\n') {
            continue;
        }
        lines.append(fromCp1252(QByteArrayView(contents).sliced(start, i - start)));
        if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n') {
            ++i;
        }
        start = i + 1;
    }
    if (start < contents.size()) {
        lines.append(fromCp1252(QByteArrayView(contents).sliced(start)));
    }
    return lines;
}

std::optional<QString> readFirstLine(const QString& path) {
    const auto lines = readAllLines(path);
    if (!lines) {
        return std::nullopt;
    }
    // An empty file splits into no lines and so reads as an empty text rather than as nothing.
    return lines->isEmpty() ? QString() : lines->first();
}

std::optional<QStringList> readAllLines(const QString& path) {
    const auto bytes = readBytes(path);
    if (!bytes) {
        return std::nullopt;
    }
    return splitLines(*bytes);
}

bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray contents;
    for (const QString& line : lines) {
        contents.append(toCp1252(line));
        contents.append("\r\n");
    }
    return replaceFile(path, contents);
}

bool replaceFile(const QString& path, const QByteArray& contents) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The bytes are pushed to the file before the commit: a write error found only by the
    // commit's own flush (a full disk) would pass unnoticed and leave an empty file in place of
    // the old one.
    if (file.write(contents) != contents.size() || !file.flush()) {
        // cancelWriting discards the temporary file, so the target keeps its old contents.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString findFileIgnoringCase(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path)) {
        return path;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    QString resolved;
    bool searching = true;
    // Once a component exists in no spelling, searching stops and every later component is copied
    // as given.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts[i];
        // The first component of a relative path is looked up in the working folder; for an
        // absolute path it is empty and is not looked up.
        const QString folder = i == 0 ? QStringLiteral(".") : resolved;
        if (searching && !part.isEmpty() && part != QLatin1String(".") &&
            part != QLatin1String("..")) {
            const QString entry = matchEntry(folder, part);
            searching = !entry.isEmpty();
            if (searching) {
                part = entry;
            }
        }
        resolved = i == 0 ? part : resolved + QLatin1Char('/') + part;
    }
    return resolved;
}

}  // namespace velkoran
