// Start of the program with the exception library active, until its login panel is drawn on
// the screen, against the login-panel baseline: a plain Qt program that makes the window the
// clerk sees at that moment (the login panel and the order buttons, with the program's fonts),
// attaches the two databases the program attaches before its panel, and runs the show
// handler's statements in one transaction per database ("ratio", medians of the runs; the goal
// is at most 1.15). The program's time is split into phases by a probe preloaded into it:
// "loading" (exec to the C library's start routine: the dynamic linker and the shared objects'
// initialisers), "library" (the exception library's start and the program's initialisers, to
// the Qt application), "qt_application", "main_window" (the rest, to the window mapped, less
// the attaches), "attaches" (the main thread's database attachments, the first of which loads
// the engine unless another thread has), "background_attaches" (from the first attachment
// begun on another thread to the last ended before the window was mapped: the main window's
// phase waits for them where they end later than its own work) and "first_paint" (the window
// mapped to its first pixels drawn).
//
// Once each window is shown and its program idle, the peak resident memory of the program and
// of its children (the report viewer) is read, against the baseline's ("rss_ratio"; the goal
// is at most 1.2). Everything runs on a private Xvfb display; a window counts as shown when the
// X server sees the first pixels drawn into it after it is mapped.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_server/xvfb_server.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& settings,
            const std::string& folder, int output = -1) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), settings.begin(), settings.end());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    for (const std::string& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, 1);
    }
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devNull, 2);
    if (!folder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = -1;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(devNull);
    if (error != 0) {
        throw std::runtime_error("cannot start " + arguments[0]);
    }
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Xvfb on a display number it picks itself, and a connection to it that sees every top-level
// window made, and when the first pixels are drawn into each.
class Display {
  public:
    Display() {
        if (server_.Name().empty()) {
            throw std::runtime_error("Xvfb did not start");
        }
        display_ = XOpenDisplay(server_.Name().c_str());
        if (display_ == nullptr) {
            throw std::runtime_error("no X display");
        }
        int error = 0;
        if (XDamageQueryExtension(display_, &damageEvent_, &error) == 0) {
            throw std::runtime_error("the X server has no damage extension");
        }
        // The events of a program just stopped may still name its windows, which are gone by
        // the time their title is asked for; such a window has no title, and no error ends
        // the run.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~Display() { XCloseDisplay(display_); }

    const std::string& Name() const { return server_.Name(); }

    // Qt writes the title as UTF-8, which XFetchName does not give back.
    std::string Title(Window window) {
        XTextProperty name{};
        std::string text;
        if (XGetWMName(display_, window, &name) != 0 && name.value != nullptr) {
            text.assign(reinterpret_cast<const char*>(name.value), name.nitems);
            XFree(name.value);
        }
        return text;
    }

    // Forgets the events so far: those of a program just stopped may still name its windows,
    // and one of them may carry the title the next program is waited for with.
    void DiscardEvents() { XSync(display_, True); }

    struct Shown {
        Clock::time_point mapped;
        Clock::time_point painted;
    };

    // Waits, 30 seconds at most, until a top-level window whose title holds Title is mapped
    // and then drawn into. The window is watched from its creation on: its first paint may
    // follow its map at once. A program may name its window only once it is shown.
    Shown WaitForWindow(const std::string& title) {
        XSync(display_, False);
        std::map<Window, Clock::time_point> mapTimes;
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            while (XPending(display_) == 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                pollfd events{ConnectionNumber(display_), POLLIN, 0};
                if (left.count() <= 0 || poll(&events, 1, static_cast<int>(left.count())) == 0) {
                    throw std::runtime_error("no window \"" + title + "\" within 30 seconds");
                }
            }
            const auto now = Clock::now();
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify) {
                XDamageCreate(display_, event.xcreatewindow.window, XDamageReportNonEmpty);
                XFlush(display_);
            } else if (event.type == MapNotify) {
                mapTimes.emplace(event.xmap.window, now);
            } else if (event.type == damageEvent_ + XDamageNotify) {
                const Window window = reinterpret_cast<XDamageNotifyEvent&>(event).drawable;
                const auto map = mapTimes.find(window);
                if (map != mapTimes.end() && Title(window).find(title) != std::string::npos) {
                    return {map->second, now};
                }
            }
        }
    }

  private:
    velkoran::testing::XvfbServer server_{"1280x1024x24"};
    ::Display* display_ = nullptr;
    int damageEvent_ = 0;
};

// The program's folder, as the build lays it out: the program, its report viewer, the demo
// databases and settings; and the library's data folder.
class ProgramFolder {
  public:
    ProgramFolder() {
        char pattern[] = "/tmp/zd_program_bench_XXXXXX";
        path_ = mkdtemp(pattern);
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        const pid_t tool =
            Spawn({VELKORAN_DBTOOL, "--demo", (path_ / "data").string()}, {}, "", devNull);
        close(devNull);
        int status = 0;
        waitpid(tool, &status, 0);
        fs::copy_file(VELKORAN_PROGRAM, path_ / "velkoran");
        fs::copy_file(REPORT_VIEWER, path_ / "zivovaduv-viewer");
        fs::copy_file(REPORT_VIEWER_DIALOGS, path_ / "zivovaduv-viewer-dialogs");
        std::ofstream(path_ / "VELKORAN.INI")
            << "IP DO SERVIDOR CENTRAL.........................: \r\n"
               "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3\r\n"
               "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1\r\n"
               "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40\r\n"
               "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30\r\n"
               "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15\r\n";
    }
    ~ProgramFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// The nanoseconds of CLOCK_MONOTONIC, as the probe writes them.
long long Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

double Milliseconds(long long nanoseconds) {
    return static_cast<double>(nanoseconds) / 1e6;
}

// The fields of /proc/PID/stat after the command name.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(file, line);
    const std::size_t end = line.rfind(')');
    std::vector<std::string> fields;
    if (end == std::string::npos) {
        return fields;
    }
    std::istringstream rest(line.substr(end + 2));
    for (std::string field; rest >> field;) {
        fields.push_back(field);
    }
    return fields;
}

// The process and the processes it started, directly.
std::vector<pid_t> ProcessTree(pid_t pid) {
    std::vector<pid_t> tree{pid};
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::vector<std::string> fields = StatFields(std::stoi(name));
        if (fields.size() > 1 && fields[1] == std::to_string(pid)) {
            tree.push_back(std::stoi(name));
        }
    }
    return tree;
}

long long CpuTicks(const std::vector<pid_t>& tree) {
    long long ticks = 0;
    for (const pid_t pid : tree) {
        const std::vector<std::string> fields = StatFields(pid);
        if (fields.size() > 12) {
            ticks += std::stoll(fields[11]) + std::stoll(fields[12]);
        }
    }
    return ticks;
}

// Waits, 3 seconds at most, until neither the process nor its children use the processor for
// a fifth of a second.
void WaitUntilIdle(pid_t pid) {
    long long ticks = -1;
    for (int round = 0; round < 15; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const long long now = CpuTicks(ProcessTree(pid));
        if (now == ticks) {
            return;
        }
        ticks = now;
    }
}

// Peak resident memory of the process and its children, in kilobytes.
long long PeakKilobytes(pid_t pid) {
    long long total = 0;
    for (const pid_t member : ProcessTree(pid)) {
        std::ifstream status("/proc/" + std::to_string(member) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) {
                total += std::stoll(line.substr(6));
            }
        }
    }
    return total;
}

struct Start {
    double ms = 0;
    long long kilobytes = 0;
    std::map<std::string, double> phases;
};

// The probe's lines: the first time of each event, the time the main thread spent attaching,
// and the span of the other threads' attaches (which overlap the main thread's work).
std::map<std::string, double> Phases(const fs::path& file, long long exec, long long mapped) {
    std::map<std::string, long long> first;
    long long attaching = 0;
    long long attachStart = 0;
    long long backgroundStart = 0;
    long long backgroundEnd = 0;
    std::ifstream lines(file);
    std::string event;
    long long when = 0;
    int thread = 0;
    int mainThread = 0;
    while (lines >> event >> when >> thread) {
        first.emplace(event, when);
        if (event == "loaded") {
            mainThread = thread;
        } else if (thread != mainThread) {
            if (event == "attach") {
                backgroundStart = backgroundStart == 0 ? when : std::min(backgroundStart, when);
            } else if (event == "attached" && when <= mapped) {
                backgroundEnd = std::max(backgroundEnd, when);
            }
        } else if (event == "attach") {
            attachStart = when;
        } else if (event == "attached" && when <= mapped) {
            attaching += when - attachStart;
        }
    }
    std::map<std::string, double> phases;
    if (first.count("loaded") == 0 || first.count("application") == 0 ||
        first.count("application_made") == 0) {
        return phases;
    }
    phases["loading"] = Milliseconds(first["loaded"] - exec);
    phases["library"] = Milliseconds(first["application"] - first["loaded"]);
    phases["qt_application"] = Milliseconds(first["application_made"] - first["application"]);
    phases["main_window"] = Milliseconds(mapped - first["application_made"] - attaching);
    phases["attaches"] = Milliseconds(attaching);
    if (backgroundEnd > backgroundStart && backgroundStart != 0) {
        phases["background_attaches"] = Milliseconds(backgroundEnd - backgroundStart);
    }
    return phases;
}

long long Nanoseconds(Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

Start StartToWindow(Display& display, const std::string& program, const std::string& title,
                    const ProgramFolder& folder) {
    const fs::path probe = folder.Path() / "probe.txt";
    fs::remove(probe);
    display.DiscardEvents();
    const long long exec = Now();
    const pid_t pid = Spawn({program},
                            {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                             "XDG_DATA_HOME=" + (folder.Path() / "share").string(),
                             "XDG_CONFIG_HOME=" + (folder.Path() / "config").string(),
                             "LD_PRELOAD=" START_PROBE, "START_PROBE_FILE=" + probe.string()},
                            folder.Path().string());
    const Display::Shown shown = display.WaitForWindow(title);
    const long long mapped = Nanoseconds(shown.mapped);
    const long long painted = Nanoseconds(shown.painted);
    Start start;
    start.ms = Milliseconds(painted - exec);
    WaitUntilIdle(pid);
    start.kilobytes = PeakKilobytes(pid);
    Stop(pid);
    start.phases = Phases(probe, exec, mapped);
    start.phases["first_paint"] = Milliseconds(painted - mapped);
    return start;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void ProgramStart(benchmark::State& state) {
    static Display display;
    static ProgramFolder folder;
    std::vector<double> ratios;
    std::vector<double> memoryRatios;
    std::map<std::string, std::vector<double>> figures;
    for (auto _ : state) {
        const Start baseline = StartToWindow(display, LOGIN_PANEL_WINDOW, "login panel", folder);
        const Start program =
            StartToWindow(display, (folder.Path() / "velkoran").string(), "Dispensa", folder);
        state.SetIterationTime(program.ms / 1000);
        ratios.push_back(program.ms / baseline.ms);
        memoryRatios.push_back(static_cast<double>(program.kilobytes) /
                               static_cast<double>(baseline.kilobytes));
        figures["baseline_ms"].push_back(baseline.ms);
        figures["program_ms"].push_back(program.ms);
        figures["baseline_rss_mb"].push_back(static_cast<double>(baseline.kilobytes) / 1024);
        figures["program_rss_mb"].push_back(static_cast<double>(program.kilobytes) / 1024);
        for (const auto& [phase, ms] : program.phases) {
            figures[phase + "_ms"].push_back(ms);
        }
        for (const auto& [phase, ms] : baseline.phases) {
            figures["baseline_" + phase + "_ms"].push_back(ms);
        }
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["rss_ratio"] = Median(memoryRatios);
    for (const auto& [name, values] : figures) {
        state.counters[name] = Median(values);
    }
}

}  // namespace

BENCHMARK(ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
