// The cases of the processing run as child processes: the first argument names the case,
// the environment variable ZD_CASE the one case that raises in a static initialiser.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "exception/capture/errors.h"
#include "exception/processing/dispatch.h"
#include "exception/processing/library_start.h"
#include "exception/processing/zivovaduv_component.h"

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
    if (which == "window") {
        zivovaduv::SetProgramKind(zivovaduv::TProgramKind::GUI);
        Report(CloseOrder, 1);
        std::puts("after the report");
        return 0;
    }
    if (which == "identifiers") {
        Report(CloseOrder, 1);
        Report(CloseOrder, 2);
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
