#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include "tests/support/xvfb_server/xvfb_server.h"

namespace velkoran::testing {

// An X server of the test's own (XvfbServer) with the ways a test types at the program on it.
class PrivateDisplay {
  public:
    PrivateDisplay() : name_(QString::fromStdString(server_.Name())) {}
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    // ":N", or empty when the server did not come up.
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
    XvfbServer server_{"1280x1024x24"};
    QString name_;
};

}  // namespace velkoran::testing
