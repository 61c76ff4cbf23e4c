#pragma once

#include "tests/support/private_display.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velkoran::testing {

// The program run as a clerk runs it: in a program folder of its own (MakeDemoProgramFolder),
// started as a child process on a private X display, typed at with xdotool. The databases are read
// and written with isql-fb through the engine root the program shares, while it runs or after it
// ended.
//
//   DemoProgram program(display, VELKORAN_PROGRAM, VELKORAN_DBTOOL);
//   program.Start();
//   program.LogIn("maria", "1234");
//   program.Key("alt+a");
//   EXPECT_EQ(program.Value("interfac", "select count(*) from PEDIDOS"), "1");
class DemoProgram {
  public:
    DemoProgram(const PrivateDisplay& display, const QString& program, const QString& dbtool);
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    // False when the folder, its databases or the program copy could not be made.
    bool Ready() const { return ready_; }
    QString Path(const QString& name) const { return folder_.filePath(name); }
    // The demo settings with the extra lines, each a label of 48 characters and its value.
    void WriteSettings(const QStringList& extra = {}) const;

    // Starts the program; its reports go to a log of the folder and no dialog shows them. A copy
    // started before that still runs goes on running beside it, as a second copy on the same
    // machine does; what follows works on the newest copy.
    QProcess& Start();
    QProcess& Process() { return *process_; }
    // Ends the program as the session's end does (SIGTERM); true when it ended in time.
    bool Terminate(int seconds = 20);
    // Ends a copy with the signal (SIGTERM as the session's end, SIGKILL as a power cut or a
    // killed process); true when it ended in time.
    static bool End(QProcess& copy, int signal, int seconds = 20);
    // Whether it ended within the time (0: only looks).
    bool Ended(int seconds);

    // Waits for the login panel, types the user and the password, and waits for the order
    // screen (the window title names the user).
    bool LogIn(const QString& user, const QString& password);
    // The same at a station another copy holds, or a killed copy left marked in use: of the two
    // questions the login then asks, the first is answered No (do not leave) and the second Yes
    // (enter all the same).
    bool LogInAtStationInUse(const QString& user, const QString& password);
    // Either, as the login goes: `askedInUse` tells whether the two questions came.
    bool LogInTellingStationInUse(const QString& user, const QString& password, bool& askedInUse);

    QString Xdotool(const QStringList& arguments) const { return display_.Xdotool(arguments); }
    // Keys in xdotool's names ("alt+a", "Return"), each pressed in turn, to the focused window.
    void Key(const QStringList& keys) const;
    void Key(const QString& key) const { Key(QStringList{key}); }
    // Types the text as keys, without Enter.
    void Type(const QString& text) const;
    // A click at a point of the main window's client area (the designed coordinates).
    void Click(int x, int y) const;
    // The main window of the order screen; empty before the login.
    QString MainWindow() const;

    // The text of the focused text field (a field of the screen or a grid cell's editor), as
    // the field copies it with Ctrl+A, Ctrl+C.
    QString FocusedText() const;
    // Types the text into the focused field, which held nothing, and waits until the field
    // holds all of it: keys typed while the program is still busy are not lost. False when the
    // field never held it.
    bool TypeIntoField(const QString& text) const;

    // Waits for a message box or question of the program; false when none came in time. The box
    // stays until answered. (The tests of the program in the test process read the texts.)
    bool WaitForMessage(int seconds = 15) const;
    // Whether a message box or question is on the screen now.
    bool MessageShown() const;
    // Answers the box on the screen: "Return" for its default button (OK, Yes), "Escape" for
    // No or Cancel; waits until it is gone.
    bool Answer(const QString& key) const;
    // Waits for the next message and answers it; false when none came.
    bool Acknowledge(const QString& key = QStringLiteral("Return"), int seconds = 15) const;

    // The rows of a one-column SELECT on a demo database (dados, interfac, ...), each as text
    // ("" for NULL); the column must be named R. A failing statement gives {"ERROR: ..."}.
    QStringList Rows(const QString& database, const QString& select) const;
    QString Value(const QString& database, const QString& select) const;
    // Runs statements (each ending with ";") and commits them.
    QString Execute(const QString& database, const QString& statements) const;

    // A second connection to a demo database whose transaction stays open, holding the rows it
    // changed, until Release.
    class HeldTransaction {
      public:
        HeldTransaction(const DemoProgram& program, const QString& database,
                        const QString& statements);
        ~HeldTransaction();
        HeldTransaction(const HeldTransaction&) = delete;
        HeldTransaction& operator=(const HeldTransaction&) = delete;
        // Rolls the transaction back and ends the connection.
        void Release();

      private:
        QProcess isql_;
    };

    // A connection to a demo database kept open between queries, for a test that looks often
    // while the program waits: each query is a transaction of its own, and sees its moment.
    class Session {
      public:
        Session(const DemoProgram& program, const QString& database);
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;
        // As DemoProgram::Rows.
        QStringList Rows(const QString& select);

      private:
        QProcess isql_;
    };

    // What the exception library logged: empty while nothing reached it.
    QString ReportLog() const;

  private:
    QProcessEnvironment EngineEnvironment() const;
    QString MessageBox() const;
    QString DatabaseFile(const QString& database) const;

    bool WaitForLoginPanel();

    const PrivateDisplay& display_;
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    std::vector<std::unique_ptr<QProcess>> earlierCopies_;
    bool ready_ = false;
};

}  // namespace velkoran::testing
