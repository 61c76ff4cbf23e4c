// Preloaded into a program the start benchmark runs: writes to the file START_PROBE_FILE one line
// "<event> <nanoseconds of CLOCK_MONOTONIC> <thread id>" at each step of its start, for the
// benchmark to split the time to the first window into phases. The steps are the shared objects
// loaded and started (the C library's start routine entered), main entered, the Qt application
// made, and each database attachment begun and ended. Nothing here allocates.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

int output = -1;

void Mark(const char* event) {
    if (output < 0) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%s %lld %d\n", event,
                                     now.tv_sec * 1000000000LL + now.tv_nsec, gettid());
    if (write(output, line, static_cast<size_t>(length)) < 0) {
        output = -1;
    }
}

// The programs the probed one starts (the report viewer) are not probed.
__attribute__((constructor)) void OpenOutput() {
    if (const char* path = std::getenv("START_PROBE_FILE")) {
        output = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    unsetenv("START_PROBE_FILE");
    unsetenv("LD_PRELOAD");
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

using Main = int (*)(int, char**, char**);
Main realMain = nullptr;

int ProbedMain(int argc, char** argv, char** environment) {
    Mark("main");
    return realMain(argc, argv, environment);
}

}  // namespace

extern "C" {

int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
    Mark("loaded");
    realMain = main;
    static const auto next =
        Next<int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*)>(
            "__libc_start_main");
    return next(ProbedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

// Qt's application object, made complete (C1) or as the base of the program's own (C2).
using ApplicationConstructor = void (*)(void*, int&, char**, int);

void _ZN12QApplicationC1ERiPPci(void* self, int& argc, char** argv, int flags) {
    static const auto next = Next<ApplicationConstructor>("_ZN12QApplicationC1ERiPPci");
    Mark("application");
    next(self, argc, argv, flags);
    Mark("application_made");
}

void _ZN12QApplicationC2ERiPPci(void* self, int& argc, char** argv, int flags) {
    static const auto next = Next<ApplicationConstructor>("_ZN12QApplicationC2ERiPPci");
    Mark("application");
    next(self, argc, argv, flags);
    Mark("application_made");
}

using Attach = long (*)(long*, short, const char*, unsigned*, short, const char*);

long isc_attach_database(long* status, short nameLength, const char* name, unsigned* handle,
                         short parametersLength, const char* parameters) {
    // A program that reaches the client only through Qt's plugin has it loaded locally, out
    // of the global scope.
    static const auto next = [] {
        Attach found = Next<Attach>("isc_attach_database");
        if (found == nullptr) {
            found = reinterpret_cast<Attach>(
                dlsym(dlopen("libfbclient.so.2", RTLD_LAZY | RTLD_NOLOAD), "isc_attach_database"));
        }
        return found;
    }();
    Mark("attach");
    const long result = next(status, nameLength, name, handle, parametersLength, parameters);
    Mark("attached");
    return result;
}

}  // extern "C"
