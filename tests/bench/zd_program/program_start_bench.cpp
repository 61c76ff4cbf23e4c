// Start of the program with the exception library active, until its login panel is on the
// screen, against a plain Qt program until its empty window is ("ratio"; the goal is at most
// 2). The library's own start-up (stored options and debug data read, hooks and signals set,
// the report viewer started) is the same empty window carrying the library, reported apart as
// "library_ms" and "library_ratio". Everything runs on a private Xvfb display; a window counts
// as shown when the X server maps it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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
// window mapped.
class Display {
  public:
    Display() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        server_ =
            Spawn({"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                  {}, "", ends[1]);
        close(ends[1]);
        std::string number;
        char c;
        while (read(ends[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ends[0]);
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) {
            throw std::runtime_error("no X display");
        }
        // The events of a program just stopped may still name its windows, which are gone by
        // the time their title is asked for; such a window has no title, and no error ends
        // the run.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    }
    ~Display() {
        XCloseDisplay(display_);
        Stop(server_);
    }

    const std::string& Name() const { return name_; }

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

    // Waits until a top-level window whose title holds Title is mapped; a program may name its
    // window only once it is shown.
    void WaitForWindow(const std::string& title) {
        XSync(display_, False);
        std::set<Window> mapped;
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            Window window = 0;
            if (event.type == MapNotify) {
                window = event.xmap.window;
                mapped.insert(window);
                XSelectInput(display_, window, PropertyChangeMask);
            } else if (event.type == PropertyNotify && mapped.count(event.xproperty.window) != 0) {
                window = event.xproperty.window;
            } else {
                continue;
            }
            if (Title(window).find(title) != std::string::npos) {
                return;
            }
        }
    }

  private:
    pid_t server_ = -1;
    std::string name_;
    ::Display* display_ = nullptr;
};

// The program's folder with the demo databases and settings, and the library's data folder.
class ProgramFolder {
  public:
    ProgramFolder() {
        char pattern[] = "/tmp/zd_program_bench_XXXXXX";
        path_ = mkdtemp(pattern);
        const pid_t tool = Spawn({VELKORAN_DBTOOL, "--demo", (path_ / "data").string()}, {}, "",
                                 open("/dev/null", O_WRONLY));
        int status = 0;
        waitpid(tool, &status, 0);
        fs::copy_file(VELKORAN_PROGRAM, path_ / "velkoran");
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

double SecondsToWindow(Display& display, const std::vector<std::string>& program,
                       const std::string& title, const ProgramFolder& folder) {
    display.DiscardEvents();
    const auto start = Clock::now();
    const pid_t pid = Spawn(program,
                            {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb",
                             "XDG_DATA_HOME=" + (folder.Path() / "share").string(),
                             "XDG_CONFIG_HOME=" + (folder.Path() / "config").string()},
                            folder.Path().string());
    display.WaitForWindow(title);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Stop(pid);
    return seconds;
}

void ProgramStart(benchmark::State& state) {
    static Display display;
    static ProgramFolder folder;
    double plain = 0;
    double library = 0;
    double program = 0;
    for (auto _ : state) {
        plain += SecondsToWindow(display, {EMPTY_WINDOW}, "empty", folder);
        library += SecondsToWindow(display, {EMPTY_WINDOW_LIBRARY}, "empty", folder);
        const double seconds =
            SecondsToWindow(display, {(folder.Path() / "velkoran").string()}, "Dispensa", folder);
        program += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = program / plain;
    state.counters["library_ratio"] = library / plain;
    state.counters["library_ms"] =
        1000.0 * (library - plain) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(ProgramStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
