#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace velkoran {

// Windows-1252, the code page of the system's files and databases. Every byte maps to one
// character; the five bytes Windows leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control characters of the same value, so any file survives a read and a write unchanged.
QString fromCp1252(QByteArrayView bytes);

// Characters outside the code page become "?", one per character, as Windows writes them.
QByteArray toCp1252(QStringView text);

}  // namespace velkoran
