// The exception library raises a processor fault in the program's own code as an exception at
// the faulting instruction; that is safe only in code compiled to allow it. The compile
// commands of this very build show whether every object of the program's code is.
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// The program's own libraries, and the exception library it carries.
const QStringList kProgramFolders = {"platform", "framework", "data", "app", "ui", "exception"};

QString FolderOf(const QString& file) {
    const QString source = QStringLiteral(VELKORAN_SOURCE_DIR "/");
    return file.startsWith(source) ? file.mid(source.size()).section('/', 0, 0) : QString();
}

QStringList ArgumentsOf(const QJsonObject& command) {
    if (command.contains("arguments")) {
        QStringList arguments;
        for (const QJsonValue& argument : command["arguments"].toArray()) {
            arguments << argument.toString();
        }
        return arguments;
    }
    return command["command"].toString().split(' ', Qt::SkipEmptyParts);
}

TEST(BuildFlags, EveryObjectOfTheProgramsCodeLetsATrappingInstructionThrow) {
    QFile file(VELKORAN_BINARY_DIR "/compile_commands.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the build writes no compile commands";
    const QJsonArray commands = QJsonDocument::fromJson(file.readAll()).array();
    QStringList seenFolders;
    QStringList missing;
    for (const QJsonValue& entry : commands) {
        const QJsonObject command = entry.toObject();
        const QString source = command["file"].toString();
        const QString folder = FolderOf(source);
        if (!kProgramFolders.contains(folder)) {
            continue;
        }
        if (!seenFolders.contains(folder)) {
            seenFolders << folder;
        }
        if (!ArgumentsOf(command).contains("-fnon-call-exceptions")) {
            missing << source;
        }
    }
    seenFolders.sort();
    QStringList expected = kProgramFolders;
    expected.sort();
    EXPECT_EQ(seenFolders, expected);
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

}  // namespace
