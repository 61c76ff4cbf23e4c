#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include "tests/support/mailed_zip.h"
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

}  // namespace velkoran::testing
