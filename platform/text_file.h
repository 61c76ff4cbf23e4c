#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace velkoran {

// Text files as the system keeps them: Windows-1252 bytes, lines ended by CR LF. Reading also
// accepts LF alone and a bare CR as line ends; the last line needs no end.

// The first line, empty for an empty file; nothing when the file cannot be read.
std::optional<QString> readFirstLine(const QString& path);

// Every line, without their ends; nothing when the file cannot be read.
std::optional<QStringList> readAllLines(const QString& path);

// Splits Windows-1252 file contents into lines by the rules above.
QStringList splitLines(const QByteArray& contents);

// Replaces the file with the lines, each followed by CR LF. The text goes to a temporary
// name in the same folder that is then renamed over the target, so a reader never sees a
// half-written file. False when the file could not be written; the old one is then intact.
bool writeLines(const QString& path, const QStringList& lines);

// Replaces the file with the bytes, atomically as writeLines does.
bool replaceFile(const QString& path, const QByteArray& contents);

// Windows compares file names without regard to case and the system spells some names in two
// ways ("PedItens.txt" and "Peditens.txt"). Gives the existing path whose components match
// the given ones regardless of case, preferring an exact match; components that exist in
// no spelling are kept as given, so the result also names a file still to be created.
QString findFileIgnoringCase(const QString& path);

}  // namespace velkoran
