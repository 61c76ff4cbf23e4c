#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A copy of the crash cases program in a folder of its own, with the library's data folder,
// its INI file and the report log there: a child process that is made to fail, and what it
// left behind.
namespace zivovaduv::crash {

namespace fs = std::filesystem;

// The sanitizers' options for a child that is made to fail on purpose: the fatal signals
// are left to the program (its library reports them and passes them on), so that a
// sanitizer's own handler does not report them once more.
inline std::string CrashingChildSanitizerOptions() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string options = inherited != nullptr ? std::string(inherited) + ":" : std::string();
    return options + "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copying a program and starting one are done one at a time: a copy open for writing in a
// child another thread is starting at that moment could not be run.
inline std::mutex& SpawnLock() {
    static std::mutex lock;
    return lock;
}

inline void CopyProgram(const fs::path& from, const fs::path& to) {
    std::lock_guard guard(SpawnLock());
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
    char buffer[1 << 16];
    for (ssize_t got; in >= 0 && out >= 0 && (got = read(in, buffer, sizeof buffer)) > 0;) {
        if (write(out, buffer, static_cast<std::size_t>(got)) != got) {
            break;
        }
    }
    close(in);
    close(out);
}

// Whether Condition, about a child process, comes true within Limit.
template <typename TCondition>
bool WaitFor(TCondition condition, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class TCrashChild {
  public:
    // Settings: the lines of the program's section of the library's INI file.
    TCrashChild(const std::string& name, const std::vector<std::string>& settings)
        : folder_(fs::temp_directory_path() /
                  ("zd_crash_" + std::to_string(getpid()) + "_" + name)) {
        fs::remove_all(folder_);
        fs::create_directories(LibraryFolder());
        fs::create_directories(TempFolder());
        CopyProgram(CRASH_CASES, Program());
        std::ofstream ini(LibraryFolder() / "ZivovaDuv.ini", std::ios::binary);
        ini << "[velkoran]\r\n";
        for (const std::string& line : settings) {
            ini << line << "\r\n";
        }
    }
    ~TCrashChild() {
        Kill();
        fs::remove_all(folder_);
    }
    TCrashChild(const TCrashChild&) = delete;
    TCrashChild& operator=(const TCrashChild&) = delete;

    fs::path Program() const { return folder_ / "velkoran"; }
    fs::path LibraryFolder() const { return folder_ / "share" / "ZivovaDuv"; }
    // Where the program makes its temporary folder.
    fs::path TempFolder() const { return folder_ / "tmp"; }
    std::string Log() const { return ReadText(LibraryFolder() / "velkoran.zdl"); }
    std::string InternalLog() const { return ReadText(LibraryFolder() / "velkoran.log"); }
    std::string Output() const { return ReadText(folder_ / "out.txt"); }
    pid_t Pid() const { return pid_; }

    // Starts the program with Arguments; Environment adds to the test's own, with the viewer
    // built beside the program answering by Script.
    bool Start(const std::vector<std::string>& arguments, const std::string& script = "") {
        std::vector<std::string> environment = {
            "QT_QPA_PLATFORM=offscreen",
            "XDG_DATA_HOME=" + (folder_ / "share").string(),
            "XDG_CONFIG_HOME=" + (folder_ / "config").string(),
            "XDG_RUNTIME_DIR=" + folder_.string(),
            "TMPDIR=" + TempFolder().string(),
            "ZIVOVADUV_VIEWER=" VIEWER,
            "ZIVOVADUV_VIEWER_SCRIPT=" + script,
            "ASAN_OPTIONS=" + CrashingChildSanitizerOptions(),
        };
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string key = text.substr(0, text.find('=') + 1);
            bool replaced = false;
            for (const std::string& own : environment) {
                replaced = replaced || own.rfind(key, 0) == 0;
            }
            if (!replaced) {
                environment.push_back(text);
            }
        }
        std::vector<std::string> argv = {Program().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers;
        for (std::string& argument : argv) {
            argvPointers.push_back(argument.data());
        }
        argvPointers.push_back(nullptr);
        std::vector<char*> environmentPointers;
        for (std::string& entry : environment) {
            environmentPointers.push_back(entry.data());
        }
        environmentPointers.push_back(nullptr);
        std::lock_guard guard(SpawnLock());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, (folder_ / "out.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, (folder_ / "err.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
        const int failed = posix_spawn(&pid_, argvPointers[0], &actions, nullptr,
                                       argvPointers.data(), environmentPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        started_ = std::chrono::steady_clock::now();
        return failed == 0;
    }

    // The exit status (128 + N for signal N) once the program ends within Limit; empty when it
    // is still running then.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t ended = waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                elapsed_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - started_);
                status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
                return status_;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }
    std::chrono::milliseconds Elapsed() const { return elapsed_; }
    bool Running() const { return pid_ > 0; }

    // The program's children (its report viewer).
    std::vector<pid_t> Children() const {
        std::vector<pid_t> children;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::istringstream stat(ReadText(entry.path() / "stat"));
            std::string pid, command, state;
            pid_t parent = 0;
            if (stat >> pid >> command >> state >> parent && parent == pid_) {
                children.push_back(std::stoi(pid));
            }
        }
        return children;
    }

    void Kill() {
        if (pid_ <= 0) {
            return;
        }
        for (const pid_t child : Children()) {
            kill(child, SIGKILL);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    fs::path folder_;
    pid_t pid_ = -1;
    int status_ = -1;
    std::chrono::steady_clock::time_point started_;
    std::chrono::milliseconds elapsed_{0};
};

// One report of the log, as support reads it.
struct TLoggedReport {
    std::string Text;
    std::string Type;     // "2.5 Type"
    std::string Message;  // "2.6 Message"
    // The call stack rows under the exception thread's line: module, procedure (for a
    // minimal report the offset in the module, "+" and hexadecimal digits).
    struct TRow {
        std::string Module;
        std::string Procedure;
        std::string Unit;
        std::string Line;  // "71[3]": the line and its offset in the routine
    };
    std::vector<TRow> ExceptionThreadRows;
    pid_t ExceptionThread = 0;
};

inline std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

inline std::string FieldValue(const std::string& item, const std::string& key) {
    const std::size_t at = item.find("\r\n  " + key + " ");
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t colon = item.find(": ", at);
    const std::size_t end = item.find("\r\n", colon);
    return Trimmed(item.substr(colon + 2, end - colon - 2));
}

inline std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::size_t start = 1;
    for (std::size_t bar = row.find('|', start); bar != std::string::npos;
         bar = row.find('|', start)) {
        cells.push_back(Trimmed(row.substr(start, bar - start)));
        start = bar + 1;
    }
    return cells;
}

// The reports of faults in a log: its items, each ending in four line breaks. The report of
// the memory leaks a run left, which the leak catcher makes when the program ends (an
// exception unwound through the toolkit's frames leaves some), is not one of them.
inline std::vector<TLoggedReport> LoggedReports(const std::string& log) {
    std::vector<TLoggedReport> reports;
    std::size_t start = 0;
    for (std::size_t end = log.find("\r\n\r\n\r\n\r\n"); end != std::string::npos;
         start = end + 8, end = log.find("\r\n\r\n\r\n\r\n", start)) {
        TLoggedReport report;
        report.Text = log.substr(start, end - start);
        if (report.Text.find("2.5 ") == std::string::npos) {
            continue;
        }
        report.Type = FieldValue(report.Text, "2.5");
        if (report.Type == "EMemoryLeak") {
            continue;
        }
        report.Message = FieldValue(report.Text, "2.6");
        std::istringstream lines(report.Text);
        bool inThread = false;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::size_t mark = line.find("*Exception Thread: ID=");
            if (mark != std::string::npos) {
                report.ExceptionThread = std::stoi(line.substr(mark + 22));
                inThread = true;
            } else if (inThread && line.rfind("|-", 0) != 0) {
                const std::vector<std::string> cells = Cells(line);
                if (line.rfind('|', 0) != 0 || cells.size() != 6) {
                    break;
                }
                report.ExceptionThreadRows.push_back({cells[1], cells[4], cells[2], cells[5]});
            }
        }
        reports.push_back(report);
    }
    return reports;
}

// The routine of a program address as the compiler's debug information names it, for the
// offsets a minimal report gives (a return address is looked up at the call before it).
inline std::string RoutinesAt(const fs::path& program, const std::string& offset) {
    const unsigned long value = std::stoul(offset.substr(1), nullptr, 16);
    std::string names;
    for (const unsigned long address : {value, value - 1}) {
        char command[512];
        std::snprintf(command, sizeof command, "addr2line -f -C -e '%s' 0x%lx", program.c_str(),
                      address);
        FILE* output = popen(command, "r");
        char line[1024];
        if (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
            names += line;
        }
        if (output != nullptr) {
            pclose(output);
        }
    }
    return names;
}

}  // namespace zivovaduv::crash
