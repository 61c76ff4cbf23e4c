/*
 * Starts a program from a Windows-style command line without waiting for it. resolve splits off
 * the program name and finds its executable with locateProgram, first in the program folder and
 * then along PATH, ignoring case; splitArguments splits the remaining text into arguments. WinExec
 * spawns the program in a new session, with argv[0] spelled as in the command line, and reaps it
 * on a detached thread. splitCommandLine gives the same split without looking for the program.
 */
#include "platform/win_exec.h"

#include "platform/program_folder.h"
#include "platform/text_file.h"

#include <spawn.h>
#include <sys/wait.h>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

extern char** environ;

namespace velkoran {

namespace {

bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

qsizetype skipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    return i;
}

// The arguments after the program name.
QStringList splitArguments(const QString& text, qsizetype i) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    // Blanks outside quotes end an argument; a quote toggles quoting and is not kept, so a"b c"d
    // is the single argument ab cd.
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isBlank(c) && !quoted) {
            if (inArgument) {
                arguments.append(current);
                current.clear();
                inArgument = false;
            }
            continue;
        }
        inArgument = true;
        if (c == QLatin1Char('\\')) {
            qsizetype end = i;
            while (end < text.size() && text[end] == QLatin1Char('\\')) {
                ++end;
            }
            const qsizetype count = end - i;
            const bool beforeQuote = end < text.size() && text[end] == QLatin1Char('"');
            current += QString(beforeQuote ? count / 2 : count, QLatin1Char('\\'));
            if (beforeQuote && count % 2 == 1) {
                current += QLatin1Char('"');
                i = end;
            } else {
                i = end - 1;
            }
        } else if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote gives one literal quote and quoting stays on, so
            // "a""b" is a"b.
            if (quoted && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                current += QLatin1Char('"');
                ++i;
            } else {
                quoted = !quoted;
            }
        } else {
            current += c;
        }
    }
    // An argument still open at the end of the text is kept, including the empty one that a lone
    // "" pair makes.
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

bool isProgram(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// The executable a program name designates, or an empty text.
QString locateProgram(const QString& name) {
    if (name.isEmpty()) {
        return {};
    }
    // A name containing "/" is taken as a path, relative to the working folder, and is not
    // searched for.
    if (name.contains(QLatin1Char('/'))) {
        const QString path = findFileIgnoringCase(name);
        return isProgram(path) ? path : QString();
    }
    // An empty PATH entry stands for the working folder, written "./".
    QStringList folders{ProgramFolder()};
    for (const QString& folder : qEnvironmentVariable("PATH").split(QLatin1Char(':'))) {
        folders.append(folder.isEmpty() ? QStringLiteral("./") : folder + QLatin1Char('/'));
    }
    for (const QString& folder : folders) {
        const QString path = findFileIgnoringCase(folder + name);
        if (isProgram(path)) {
            return path;
        }
    }
    return {};
}

// The program name of a command line: quoted up to the closing quote, otherwise up to the
// first blank.
struct ProgramName {
    QString name;
    qsizetype start = 0;
    qsizetype end = 0;
    bool quoted = false;
};

ProgramName programName(const QString& commandLine) {
    ProgramName program;
    program.start = skipBlanks(commandLine, 0);
    program.quoted =
        program.start < commandLine.size() && commandLine[program.start] == QLatin1Char('"');
    // A quoted name with no closing quote runs to the end of the text, and end is clamped to the
    // text's size.
    if (program.quoted) {
        const qsizetype close = commandLine.indexOf(QLatin1Char('"'), program.start + 1);
        const qsizetype end = close < 0 ? commandLine.size() : close;
        program.name = commandLine.mid(program.start + 1, end - program.start - 1);
        program.end = std::min(end + 1, commandLine.size());
        return program;
    }
    program.end = program.start;
    while (program.end < commandLine.size() && !isBlank(commandLine[program.end])) {
        ++program.end;
    }
    program.name = commandLine.mid(program.start, program.end - program.start);
    return program;
}

struct Invocation {
    QString executable;
    QStringList argv;
};

Invocation resolve(const QString& commandLine) {
    const ProgramName program = programName(commandLine);
    // A quoted name is used as written even when no executable is found; the executable is then
    // empty and WinExec returns false.
    if (program.quoted) {
        return {locateProgram(program.name),
                QStringList{program.name} + splitArguments(commandLine, program.end)};
    }
    // As Windows does with "C:\Program Files\x.exe a": each blank in turn may end the name.
    for (qsizetype end = program.end; end <= commandLine.size(); ++end) {
        if (end < commandLine.size() && !isBlank(commandLine[end])) {
            continue;
        }
        const QString name = commandLine.mid(program.start, end - program.start);
        const QString executable = locateProgram(name);
        if (!executable.isEmpty()) {
            return {executable, QStringList{name} + splitArguments(commandLine, end)};
        }
    }
    return {};
}

}  // namespace

QStringList splitCommandLine(const QString& commandLine) {
    const ProgramName program = programName(commandLine);
    // An empty or blank command line has no program and gives no words.
    if (program.start == commandLine.size()) {
        return {};
    }
    return QStringList{program.name} + splitArguments(commandLine, program.end);
}

bool WinExec(const QString& commandLine, int /*showWindow*/) {
    const Invocation invocation = resolve(commandLine);
    if (invocation.executable.isEmpty()) {
        return false;
    }
    // encoded owns the bytes that argv points into, so it must outlive posix_spawn; argv ends with
    // the null pointer posix_spawn requires.
    std::vector<QByteArray> encoded;
    for (const QString& argument : invocation.argv) {
        encoded.push_back(QFile::encodeName(argument));
    }
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // POSIX_SPAWN_SETSID makes the child the leader of a session of its own, apart from this
    // program's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const QByteArray path = QFile::encodeName(invocation.executable);
    const int error =
        posix_spawn(&pid, path.constData(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        return false;
    }
    // Nobody waits for the program, so a thread of its own reaps it when it ends.
    std::thread([pid] {
        // waitpid is retried only when a signal interrupts it; once it returns, the child is
        // reaped and leaves no zombie.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace velkoran
