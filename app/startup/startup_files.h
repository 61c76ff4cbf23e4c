#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

// The small text files of the program folder and of the work folder that the main window's
// start-up writes or creates with default contents.

// Paths, found regardless of the case of the name.
QString ProgramFile(const QString& name);
QString WorkFolderFile(const QString& name);

// Creates or replaces the file with the lines, creating its folder first when it is missing.
// Raises the framework's exception when the file cannot be written.
void WriteTextFile(const QString& path, const QStringList& lines);

// Creates the file with the lines when it does not exist yet (folder included); an existing
// file is left as it is. Gives true when the file was created.
bool CreateTextFileWhenMissing(const QString& path, const QStringList& lines);

// Default contents.
QStringList DiagIniLines();         // "DiagIni.txt", rewritten at every start
QStringList DefaultAdicLines();     // "adic.txt": the supervisor key number
QStringList DefaultObsConvLines();  // "ObsConv.txt": the payroll-discount authorisation
QStringList DefaultTextosLines();   // "Textos.txt": the capsule substitution note
QStringList DefaultVersaoLines();   // "versao.txt"

}  // namespace velkoran
