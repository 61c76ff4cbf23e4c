/*
 * Finds files in the program folder and in the work folder regardless of case, and writes small
 * text files there. The default line lists are the contents used when a file is first made.
 * WriteTextFile creates the parent folder and raises an Exception naming the path when the write
 * fails. CreateTextFileWhenMissing tests for existence first, so an existing file keeps its
 * contents.
 */
#include "app/startup/startup_files.h"

#include "data/session/login_values.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace velkoran {

QString ProgramFile(const QString& name) {
    // The folder is joined to the name with no separator added, so it must already end in one.
    return findFileIgnoringCase(ProgramFolder() + name);
}

QString WorkFolderFile(const QString& name) {
    return findFileIgnoringCase(WorkFolder() + name);
}

void WriteTextFile(const QString& path, const QStringList& lines) {
    // The work folder of a new station does not exist before its first files.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeLines(path, lines)) {
        throw Exception(QStringLiteral("Cannot create file \"%1\"").arg(path));
    }
}

bool CreateTextFileWhenMissing(const QString& path, const QStringList& lines) {
    // Existence alone is tested: an empty or unreadable file also counts as present.
    if (QFileInfo::exists(path)) {
        return false;
    }
    WriteTextFile(path, lines);
    return true;
}

QStringList DiagIniLines() {
    return {QStringLiteral("Entrando em Pedidos")};
}

QStringList DefaultAdicLines() {
    return {QStringLiteral("7391")};
}

QStringList DefaultObsConvLines() {
    // The empty string leaves a blank second line.
    return {QStringLiteral("Autorizo o desconto na folha de pagamento"), QString(),
            QStringLiteral("Ass:_____________________________________")};
}

QStringList DefaultTextosLines() {
    return {QStringLiteral("Por motivos tecnicos serao usadas"),
            QStringLiteral("capsulas no lugar de 1")};
}

QStringList DefaultVersaoLines() {
    return {QStringLiteral("13")};
}

}  // namespace velkoran
