// The cases of the processing run as child processes: the first argument names the case,
// the environment variable ZD_CASE the one case that raises in a static initialiser.
#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"
#include "exception/base/utils/paths.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_start.h"
#include "exception/processing/zivovaduv_component.h"
#include "tests/support/file_text.h"

namespace {

class EOrderError : public zivovaduv::Exception {
  public:
    using Exception::Exception;
};

int InitialiseOrders() {
    const char* which = std::getenv("ZD_CASE");
    if (which != nullptr && std::strcmp(which, "static") == 0) {
        throw EOrderError("Falha ao iniciar os pedidos");
    }
    return 1;
}

const int ordersInitialised = InitialiseOrders();

// Counts the starts of the program in File; a restarted copy finds one there already.
int CountStart(const std::string& file) {
    int starts = 0;
    {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            ++starts;
        }
    }
    std::ofstream(file, std::ios::app) << "start\n";
    return starts + 1;
}

__attribute__((noinline)) void CloseOrder(int attempt) {
    if (attempt >= 0) {
        throw EOrderError("Pedido não pode ser fechado");
    }
}

__attribute__((noinline)) void PrintOrder(int attempt) {
    if (attempt >= 0) {
        throw EOrderError("Pedido não pode ser fechado");
    }
}

void Report(void (*step)(int), int attempt) {
    try {
        step(attempt);
    } catch (...) {
        ExceptionManager(nullptr, 0, 1, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    startupComplete();
    const std::string which = argc > 1 ? argv[1] : "";
    if (which == "unhandled") {
        throw EOrderError("Pedido sem itens para o paciente João");
    }
    if (which == "library_fault") {
        // The C library reads address 16 and faults in its own code.
        std::size_t (*volatile length)(const char*) = &std::strlen;
        return static_cast<int>(length(reinterpret_cast<const char*>(16)));
    }
    if (which == "compat_fault") {
        // 32-bit code of this process (as a loader of 32-bit plug-ins runs it) reads address 0.
        auto* code =
            static_cast<std::uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC,
                                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0));
        const std::uint8_t readZero[] = {0x8B, 0x05, 0x00, 0x00, 0x00, 0x00};  // mov eax, [0]
        std::memcpy(code, readZero, sizeof readZero);
        struct __attribute__((packed)) {
            std::uint32_t Offset;
            std::uint16_t Selector;
        } entry{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(code)), 0x23};
        asm volatile("ljmpl *%0" : : "m"(entry));
        return 0;
    }
    if (which == "window") {
        zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
        Report(CloseOrder, 1);
        std::puts("after the report");
        return 0;
    }
    if (which == "module" && argc > 2) {
        // A library loaded by the program before the report, named by the second argument.
        if (dlopen(argv[2], RTLD_NOW) == nullptr) {
            std::puts(dlerror());
            return 4;
        }
        zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
        Report(CloseOrder, 1);
        return 0;
    }
    if (which == "temporary") {
        // The files of the run's temporary folder, and the mail recipients of an options image.
        for (const auto& entry : std::filesystem::directory_iterator(zivovaduv::GetTempFolder())) {
            std::printf("file %s\n", entry.path().filename().c_str());
            if (entry.path().extension() == ".bin") {
                zivovaduv::TZivovaDuvModuleOptions image("", false);
                image.LoadFromFile(entry.path().string());
                std::printf("recipients %s\n", image.EmailRecipients().c_str());
            }
        }
        std::printf("folder %s\n", zivovaduv::GetTempFolder().c_str());
        return 0;
    }
    if (which == "identifiers") {
        // The stack goes down to main: the same path is the same call of main's.
        for (const int attempt : {1, 2}) {
            Report(CloseOrder, attempt);
        }
        Report(PrintOrder, 1);
        return 0;
    }
    if (which == "maps") {
        // After a report, the program's file as it is mapped.
        Report(CloseOrder, 1);
        std::ifstream maps("/proc/self/maps");
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        for (std::string line; std::getline(maps, line);) {
            if (line.find(self) != std::string::npos) {
                std::printf("map %s\n", line.c_str());
            }
        }
        return 0;
    }
    if (which == "held") {
        // A thread that counts as fast as it can, sampled while the report is shown and after.
        static std::atomic<unsigned long> counted{0};
        static std::atomic<bool> stop{false};
        std::thread counting([] {
            while (!stop.load(std::memory_order_relaxed)) {
                counted.fetch_add(1, std::memory_order_relaxed);
            }
        });
        while (counted.load() == 0) {
            std::this_thread::yield();
        }
        unsigned long showing = 0;
        unsigned long showed = 0;
        zivovaduv::TZivovaDuv component;
        component.OnExceptionActionNotify = [&](zivovaduv::TZivovaDuvExceptionRecord&,
                                                zivovaduv::TZivovaDuvActionType action, bool&) {
            if (action == zivovaduv::TZivovaDuvActionType::atShowingExceptionInfo) {
                showing = counted.load();
            } else if (action == zivovaduv::TZivovaDuvActionType::atShowedExceptionInfo) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                showed = counted.load();
            }
        };
        Report(CloseOrder, 1);
        const unsigned long after = counted.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::printf("counted while shown %lu\n", showed - showing);
        std::printf("counted after %lu\n", counted.load() - after);
        stop.store(true);
        counting.join();
        return 0;
    }
    if (which == "reserve") {
        // The 16 MB reserve before the report, while it is made and after it.
        int during = -1;
        zivovaduv::TZivovaDuv component;
        component.OnExceptionNotify = [&](zivovaduv::TZivovaDuvExceptionRecord&, bool&) {
            during = velkoran::test::EmergencyMappings();
        };
        const int before = velkoran::test::EmergencyMappings();
        Report(CloseOrder, 1);
        std::printf("reserve before %d during %d after %d\n", before, during,
                    velkoran::test::EmergencyMappings());
        return 0;
    }
    if (which == "password") {
        // The program keeps the pass phrase of its debug data's names and gives it when asked.
        zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
        zivovaduv::TZivovaDuv component;
        component.OnPasswordRequest = [](zivovaduv::TZivovaDuvExceptionRecord&,
                                         std::string& password) { password = "segredo"; };
        Report(CloseOrder, 1);
        return 0;
    }
    if (which == "component") {
        try {
            zivovaduv::TZivovaDuv component;
            std::puts("component created");
        } catch (const zivovaduv::ZivovaDuvNotPresents& error) {
            std::fputs(error.Message().c_str(), stdout);
        }
        return 0;
    }
    if (which == "caught") {
        // As a framework handler does: the library reports, then the framework may go on.
        if (argc > 2 && CountStart(argv[2]) > 1) {
            return 0;
        }
        try {
            throw EOrderError("Estoque negativo");
        } catch (...) {
            if (ExceptionManager(nullptr, 0, 1, 0)) {
                std::puts("framework handles it");
            }
        }
        return ordersInitialised == 1 ? 0 : 3;
    }
    return 0;
}
