#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

namespace velkoran::testing {

// The files of the zip a mail carries, name to bytes, as python's mail and zip modules read
// them; empty when the mail carries no zip.
inline QMap<QString, QByteArray> MailedZipEntries(const QByteArray& message) {
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import sys, email, zipfile, io, base64\n"
                  "m = email.message_from_bytes(sys.stdin.buffer.read())\n"
                  "for part in m.walk():\n"
                  "    if part.get_filename():\n"
                  "        z = zipfile.ZipFile(io.BytesIO(part.get_payload(decode=True)))\n"
                  "        for name in z.namelist():\n"
                  "            print(name + '\\t' + base64.b64encode(z.read(name)).decode())\n"});
    python.write(message);
    python.closeWriteChannel();
    python.waitForFinished(30000);
    QMap<QString, QByteArray> entries;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        const int tab = line.lastIndexOf('\t');
        if (tab > 0) {
            entries.insert(QString::fromUtf8(line.left(tab)),
                           QByteArray::fromBase64(line.mid(tab + 1)));
        }
    }
    return entries;
}

// The names of the files in the zip a mail carries, separated by blanks.
inline QString MailedZipNames(const QString& message) {
    return MailedZipEntries(message.toLatin1()).keys().join(' ');
}

}  // namespace velkoran::testing
