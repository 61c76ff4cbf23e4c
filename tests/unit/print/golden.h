#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace velkoran::testing {

// Compares bytes with a golden file of tests/unit/print/fixtures, byte for byte. On a
// mismatch the bytes produced are left in the build folder's "golden-actual" for a look with
// a diff tool, and the first line that differs is reported.
inline void ExpectGolden(const QString& name, const QByteArray& actual) {
    QFile file(QStringLiteral(VELKORAN_SOURCE_DIR "/tests/unit/print/fixtures/") + name);
    const QByteArray expected = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (expected == actual) {
        return;
    }
    const QString actualFolder = QStringLiteral(VELKORAN_BINARY_DIR "/golden-actual");
    QDir().mkpath(actualFolder);
    QFile out(actualFolder + QLatin1Char('/') + name);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(actual);
    }
    const QList<QByteArray> expectedLines = expected.split('\n');
    const QList<QByteArray> actualLines = actual.split('\n');
    qsizetype line = 0;
    while (line < expectedLines.size() && line < actualLines.size() &&
           expectedLines[line] == actualLines[line]) {
        ++line;
    }
    ADD_FAILURE() << name.toStdString() << " differs at line " << line + 1 << "\n expected: ["
                  << expectedLines.value(line).toStdString() << "]\n   actual: ["
                  << actualLines.value(line).toStdString() << "]\n(actual bytes in "
                  << out.fileName().toStdString() << ")";
}

}  // namespace velkoran::testing
