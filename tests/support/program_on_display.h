#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include "tests/support/maria_login.h"
#include "tests/support/private_display.h"

namespace velkoran::testing {

// The program as a test runs it for a clerk: on a private X display, from a folder of its own
// that also holds the library's data ("share") and the user's settings ("config"), with the
// tests' report viewer answering its dialogs as the script says. Killed when the object goes.
class ProgramOnDisplay {
  public:
    ProgramOnDisplay(const PrivateDisplay& display, QString folder)
        : display_(display), folder_(std::move(folder)) {}
    ~ProgramOnDisplay() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    ProgramOnDisplay(const ProgramOnDisplay&) = delete;
    ProgramOnDisplay& operator=(const ProgramOnDisplay&) = delete;

    bool Start(const QString& executable, const QString& viewer, const QString& viewerScript) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display_.Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("XDG_DATA_HOME", QDir(folder_).filePath("share"));
        environment.insert("XDG_CONFIG_HOME", QDir(folder_).filePath("config"));
        // A program the test kills leaves its temporary folder: in the test's folder, it goes
        // with it.
        environment.insert("TMPDIR", folder_);
        environment.insert("ZIVOVADUV_VIEWER", viewer);
        environment.insert("ZIVOVADUV_VIEWER_SCRIPT", viewerScript);
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder_);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(executable, {});
        return process_.waitForStarted();
    }

    QProcess& Process() { return process_; }

    bool WindowShown(const QString& name) const {
        return !display_.Xdotool({"search", "--onlyvisible", "--name", name}).isEmpty();
    }

    // As LogInAsMaria of maria_login.h, at this program's login panel.
    bool LogInAsMaria() { return velkoran::testing::LogInAsMaria(display_, folder_); }

    QString LibraryFolder() const { return QDir(folder_).filePath("share/ZivovaDuv"); }

    // The library's log, all of its files.
    QString LogText() const {
        QString text;
        QDirIterator files(LibraryFolder(), {"*.zdl"}, QDir::Files);
        while (files.hasNext()) {
            QFile in(files.next());
            if (in.open(QIODevice::ReadOnly)) {
                text += QString::fromLatin1(in.readAll());
            }
        }
        return text;
    }

  private:
    const PrivateDisplay& display_;
    QString folder_;
    QProcess process_;
};

}  // namespace velkoran::testing
