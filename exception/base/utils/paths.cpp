/*
 * Path-string helpers, file checks and the places where the library keeps its files. A data file
 * is looked up first by the name as given, then in the XDG data folder, then in the executable's
 * folder, and each candidate is probed with a real open. A per-process temporary folder is made
 * once under a lock and is removed at exit or quick exit, but only by the process that made it.
 * Module names come from the dynamic linker, or from /proc/self/exe for the main program.
 */
#include "exception/base/utils/paths.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace zivovaduv {

namespace {

std::size_t NameStart(std::string_view fileName) {
    // The name begins after the last delimiter: "/a/b.txt" gives 3, and a bare "b.txt" gives 0.
    const std::size_t slash = fileName.rfind(PathDelim);
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::size_t ExtensionStart(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    // A dot in the folder part is no extension. In "/a.d/b" the dot at 2 lies before the name
    // start at 5, so the extension starts at the end and is empty.
    return dot == std::string_view::npos || dot < NameStart(fileName) ? fileName.size() : dot;
}

// A file made here is one of the library's logs, which name patients: its owner's alone.
bool CanOpen(const std::string& fileName, bool readOnly) {
    // Read-only probing creates nothing; the write probe creates a missing file and leaves it in
    // place.
    const int fd = readOnly ? open(fileName.c_str(), O_RDONLY | O_CLOEXEC)
                            : open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // Only a regular file counts, so a folder or device of that name makes the place unusable.
    const bool isFile = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    return isFile;
}

struct ProgramQuery {
    std::uintptr_t address;
    bool inside;
};

// The first object the dynamic linker lists is the main program.
bool InMainProgram(const void* address) {
    ProgramQuery query{reinterpret_cast<std::uintptr_t>(address), false};
    // The callback returns 1, which stops dl_iterate_phdr after the first object, so only the main
    // program's segments are compared.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto* q = static_cast<ProgramQuery*>(data);
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                // Segment addresses are relative to the object's load base dlpi_addr, so the base
                // is added before comparing.
                const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                if (segment.p_type == PT_LOAD && q->address >= start &&
                    q->address < start + segment.p_memsz) {
                    q->inside = true;
                }
            }
            return 1;
        },
        &query);
    return query.inside;
}

}  // namespace

std::string RealPath(const char* fileName) {
    char buffer[PATH_MAX];
    return realpath(fileName, buffer) != nullptr ? std::string(buffer) : std::string(fileName);
}

std::string ExtractFilePath(std::string_view fileName) {
    return std::string(fileName.substr(0, NameStart(fileName)));
}

std::string ExtractFileName(std::string_view fileName) {
    return std::string(fileName.substr(NameStart(fileName)));
}

std::string ExtractFileExt(std::string_view fileName) {
    return std::string(fileName.substr(ExtensionStart(fileName)));
}

std::string ChangeFileExt(std::string_view fileName, std::string_view extension) {
    return std::string(fileName.substr(0, ExtensionStart(fileName))) + std::string(extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
    std::string result(folder);
    // An empty folder becomes "/", the root.
    if (result.empty() || result.back() != PathDelim) {
        result += PathDelim;
    }
    return result;
}

bool FileExists(const std::string& fileName) {
    struct stat info {};
    return stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& folder) {
    struct stat info {};
    return !folder.empty() && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ForceDirectories(const std::string& folder) {
    if (folder.empty()) {
        return false;
    }
    // Starting the search at 1 skips the leading delimiter of an absolute path. For "/a/b/c" this
    // makes "/a", then "/a/b", then the full folder. Every mkdir error, an existing folder among
    // them, is ignored; only the final check decides the result.
    for (std::size_t slash = folder.find(PathDelim, 1); slash != std::string::npos;
         slash = folder.find(PathDelim, slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0755);
    }
    mkdir(folder.c_str(), 0755);
    return DirectoryExists(folder);
}

std::optional<std::string> ReadWholeFile(const std::string& fileName) {
    const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // An interrupted read is retried; any other error discards what was read so far and gives
        // nothing.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            close(fd);
            return got == 0 ? std::optional<std::string>(std::move(data)) : std::nullopt;
        }
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteTextFile(const std::string& fileName, std::string_view text) {
    const std::string folder = ExtractFilePath(fileName);
    // A bare name has no folder part, so nothing is created and the file goes into the working
    // folder.
    if (!folder.empty() && !ForceDirectories(folder)) {
        return false;
    }
    // This file is made with mode 0644 and truncated, so an existing file is replaced.
    const int fd = open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    // write may put fewer bytes than asked. The loop drops what was written and goes on; a zero
    // write, or any failure other than an interruption, stops it with failure.
    while (written && !text.empty()) {
        const ssize_t put = write(fd, text.data(), text.size());
        if (put < 0 && errno == EINTR) {
            continue;
        }
        written = put > 0;
        if (written) {
            text.remove_prefix(static_cast<std::size_t>(put));
        }
    }
    // The descriptor is closed even after a failed write, and an error reported by close also
    // counts as failure.
    return close(fd) == 0 && written;
}

std::string XdgBaseFolder(const char* variable, std::string_view underHome) {
    // Only an absolute value counts; a relative or empty one falls through to the home folder.
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == PathDelim) {
        return IncludeTrailingPathDelimiter(value);
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        // With HOME "/home/u" and ".local/share" the result is "/home/u/.local/share/".
        return IncludeTrailingPathDelimiter(IncludeTrailingPathDelimiter(home) +
                                            std::string(underHome));
    }
    return {};
}

std::string ZivovaDuvDataFolder() {
    const std::string base = XdgBaseFolder("XDG_DATA_HOME", ".local/share");
    return base.empty() ? std::string() : base + "ZivovaDuv/";
}

std::string ResolveDataFilePath(std::string_view fileName, bool readOnly) {
    const std::string given(fileName);
    const std::string folder = ExtractFilePath(given);
    // The name as given is used only when its folder already exists; a bare name goes straight to
    // the data folder.
    if (!folder.empty() && DirectoryExists(folder) && CanOpen(given, readOnly)) {
        return given;
    }
    const std::string name = ExtractFileName(given);
    if (name.empty()) {
        return {};
    }
    const std::string dataFolder = ZivovaDuvDataFolder();
    // The data folder is created when missing, so a write probe there also creates the file.
    if (!dataFolder.empty() && ForceDirectories(dataFolder) &&
        CanOpen(dataFolder + name, readOnly)) {
        return dataFolder + name;
    }
    // The program's folder is tried last, and nothing is created there.
    const std::string programFolder = ExtractFilePath(GetExecutableFileName());
    if (!programFolder.empty() && CanOpen(programFolder + name, readOnly)) {
        return programFolder + name;
    }
    return {};
}

namespace {

// Plain storage, never destroyed: a report made after the static objects are gone (the
// leaks') still asks for the folder.
constinit char tempFolder[PATH_MAX] = {};
constinit std::mutex tempFolderLock;
// The process that made the folder; a forked child leaves its parent's alone.
pid_t tempFolderOwner = 0;
std::atomic<bool> tempFolderMade{false};

}  // namespace

std::string GetTempFolder() {
    std::lock_guard lock(tempFolderLock);
    // The acquire load pairs with the release store below, so a reader that sees the flag set also
    // sees the finished name in tempFolder.
    if (!tempFolderMade.load(std::memory_order_acquire)) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            IncludeTrailingPathDelimiter(tmp != nullptr && tmp[0] == PathDelim ? tmp : "/tmp") +
            "zivovaduv-XXXXXX";
        // mkdtemp replaces the six X's in place and makes the folder with mode 0700. The length
        // check leaves room in the fixed buffer for the delimiter added next and the terminator.
        if (pattern.size() + 1 >= sizeof tempFolder || mkdtemp(pattern.data()) == nullptr) {
            return {};
        }
        pattern += PathDelim;
        std::memcpy(tempFolder, pattern.c_str(), pattern.size() + 1);
        // A forked child inherits both the flag and the name; the recorded pid tells it that the
        // folder is not its own.
        tempFolderOwner = getpid();
        tempFolderMade.store(true, std::memory_order_release);
        // The folder goes with the process, also when it ends by a quick exit (a program
        // that ends at once on a termination request). Made again after that, by a report
        // of the program's very end, it is removed by the one who asked for it.
        static std::once_flag registered;
        // call_once registers the handlers once, even when the folder is made again after
        // RemoveTempFolder cleared the flag.
        std::call_once(registered, [] {
            std::atexit(RemoveTempFolder);
            std::at_quick_exit(RemoveTempFolder);
        });
    }
    return tempFolder;
}

void RemoveTempFolder() {
    if (tempFolderMade.load(std::memory_order_acquire) && getpid() == tempFolderOwner) {
        std::error_code ignored;
        // Errors are ignored and the flag is cleared anyway, so a later GetTempFolder makes a
        // fresh folder.
        std::filesystem::remove_all(tempFolder, ignored);
        tempFolderMade.store(false, std::memory_order_release);
    }
}

std::string GetLongModuleFileName(const void* address) {
    // The main program is listed under the name it was started with, which may be relative
    // to a folder left long ago; the kernel's link gives its full name.
    if (InMainProgram(address)) {
        return GetExecutableFileName();
    }
    Dl_info info{};
    // dladdr fails for an address outside every loaded object; an empty name also gives an empty
    // result.
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return {};
    }
    return RealPath(info.dli_fname);
}

std::string GetExecutableFileName() {
    return RealPath("/proc/self/exe");
}

std::string GetRunningModuleFileName() {
    // This function's own address lies inside whichever module the code is linked into.
    return GetLongModuleFileName(reinterpret_cast<const void*>(&GetRunningModuleFileName));
}

std::string GetComputerName() {
    char buffer[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even when gethostname truncates
    // the name without a terminator.
    if (gethostname(buffer, sizeof buffer - 1) != 0) {
        return {};
    }
    return std::string(buffer).substr(0, 15);
}

std::string FileNameSafe(std::string_view name) {
    std::string result(name);
    for (char& c : result) {
        if (std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return result;
}

}  // namespace zivovaduv
