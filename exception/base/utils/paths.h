#pragma once

#include <optional>
#include <string>
#include <string_view>

// File-name and folder helpers of the exception library.
namespace zivovaduv {

constexpr char PathDelim = '/';

// Folder part with its trailing delimiter; empty for a bare name.
std::string ExtractFilePath(std::string_view fileName);
std::string ExtractFileName(std::string_view fileName);
// Extension with its dot, taken from the name part only; empty when there is none.
std::string ExtractFileExt(std::string_view fileName);
std::string ChangeFileExt(std::string_view fileName, std::string_view extension);
std::string IncludeTrailingPathDelimiter(std::string_view folder);

bool FileExists(const std::string& fileName);
bool DirectoryExists(const std::string& folder);
// Creates the folder and its missing parents; true when it exists afterwards.
bool ForceDirectories(const std::string& folder);

// The whole file as it is on disk; nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& fileName);
// Writes Text as the whole file, making its folder first; true when all of it was written.
bool WriteTextFile(const std::string& fileName, std::string_view text);

// An XDG base folder with a trailing delimiter: the variable's value when it is an absolute
// path (a relative one counts as unset, as the XDG base-directory rules say), else UnderHome in the
// home folder (".config", ".local/share"); empty when neither names a folder.
std::string XdgBaseFolder(const char* variable, std::string_view underHome);

// The library's data folder, "$XDG_DATA_HOME/ZivovaDuv/" ("~/.local/share" when the
// variable is unset), with a trailing delimiter; empty when neither variable names a home.
std::string ZivovaDuvDataFolder();

// Where a data file of the library lives: the name as given when its folder exists and the
// file can be opened there; else the same name in the library's data folder (created when
// missing); else in the executable's folder. With ReadOnly the file must exist and be
// readable; otherwise it must open for reading and writing and is created when missing.
// Empty when no place fits.
std::string ResolveDataFilePath(std::string_view fileName, bool readOnly = false);

// A private folder of this process for temporary files (only its user may enter it), with a
// trailing delimiter. It is removed when the process exits, by exit or by quick_exit.
std::string GetTempFolder();
// Removes that folder now, for a process that ends without running its exit handlers.
void RemoveTempFolder();

// The name with every link and "." or ".." resolved; the name as given when that fails.
std::string RealPath(const char* fileName);

// Full name of the module (executable or shared object) holding Address.
std::string GetLongModuleFileName(const void* address);
std::string GetExecutableFileName();
// The module this library is linked into.
std::string GetRunningModuleFileName();

// The host name cut to the 15 characters a Windows computer name may have.
std::string GetComputerName();
// Name with each character that file names may not hold replaced by "_".
std::string FileNameSafe(std::string_view name);

}  // namespace zivovaduv
