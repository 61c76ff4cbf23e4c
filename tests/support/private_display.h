#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include "tests/support/wait_until.h"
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
    QString Xdotool(const QStringList& arguments) const { return Run("xdotool", arguments); }
    // Types the text into the focused window and presses Enter.
    void Type(const QString& text) const {
        Xdotool({"type", "--delay", "40", text});
        Xdotool({"key", "Return"});
        QThread::msleep(300);
    }

    // Waits until the program that owns Window has read a key pressed now (Shift, which no
    // screen acts on): its main thread stamps the window's user time (_NET_WM_USER_TIME) with
    // each key press it reads, so a new stamp tells that the thread is back at its input, past
    // whatever it was doing. Twice over: the stamp of an earlier key may reach the window late,
    // while the thread is still busy. False when the program did not within the seconds.
    bool WaitForInputTaken(const QString& window, int seconds) const {
        const auto userTime = [&] { return Run("xprop", {"-id", window, "_NET_WM_USER_TIME"}); };
        for (int round = 0; round < 2; ++round) {
            const QString before = userTime();
            Xdotool({"key", "shift"});
            if (!WaitUntil([&] { return userTime() != before; }, seconds))
                return false;
        }
        return true;
    }

  private:
    QString Run(const QString& tool, const QStringList& arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", name_);
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    XvfbServer server_{"1280x1024x24"};
    QString name_;
};

}  // namespace velkoran::testing
