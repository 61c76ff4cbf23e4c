#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include "tests/support/spawned_peer.h"

namespace velkoran::testing {

// aiosmtpd on a free loopback port, keeping each accepted message as msg-N.eml in a folder.
class MailServer {
  public:
    MailServer()
        : peer_({"/usr/bin/python3", VELKORAN_SOURCE_DIR "/tests/integration/zd_mail/smtp_peer.py",
                 folder_.path().toStdString()}) {
        for (std::string line = peer_.ReadLine(); !line.empty(); line = peer_.ReadLine()) {
            if (line.rfind("port ", 0) == 0) {
                port_ = std::stoi(line.substr(5));
                break;
            }
        }
    }
    int Port() const { return port_; }
    // The N-th message accepted; empty while there is none.
    QString Message(int number) const {
        QFile in(folder_.filePath(QStringLiteral("msg-%1.eml").arg(number)));
        return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readAll()) : QString();
    }

  private:
    QTemporaryDir folder_;
    velkoran::test::SpawnedPeer peer_;
    int port_ = 0;
};

// The names of the files in the zip a mail carries, separated by blanks.
inline QString MailedZipNames(const QString& message) {
    QProcess python;
    python.start("python3",
                 {"-c",
                  "import sys, email, zipfile, io\n"
                  "m = email.message_from_bytes(sys.stdin.buffer.read())\n"
                  "for part in m.walk():\n"
                  "    if part.get_filename():\n"
                  "        z = zipfile.ZipFile(io.BytesIO(part.get_payload(decode=True)))\n"
                  "        print(' '.join(z.namelist()))\n"});
    python.write(message.toLatin1());
    python.closeWriteChannel();
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
}

}  // namespace velkoran::testing
