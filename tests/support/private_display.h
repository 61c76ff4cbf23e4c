#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

namespace velkoran::testing {

// An X server of the test's own, on a display number the server picks itself (so tests run in
// parallel never share one); stopped with the object.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        for (int tries = 0; tries < 100 && !number.endsWith('\n'); ++tries) {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
        }
        if (number.trimmed().isEmpty())
            return;
        name_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~PrivateDisplay() {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    const QString& Name() const { return name_; }

    // xdotool on this display; gives its standard output.
    QString Xdotool(const QStringList& arguments) const {
        QProcess xdotool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", name_);
        xdotool.setProcessEnvironment(environment);
        xdotool.start("xdotool", arguments);
        xdotool.waitForFinished(10000);
        return QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed();
    }
    // Types the text into the focused window and presses Enter.
    void Type(const QString& text) const {
        Xdotool({"type", "--delay", "40", text});
        Xdotool({"key", "Return"});
        QThread::msleep(300);
    }

  private:
    QProcess server_;
    QString name_;
};

}  // namespace velkoran::testing
