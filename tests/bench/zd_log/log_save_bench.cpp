// Time to put one 76 KB report in the log as a fault does (written before its dialog, then
// replaced by the full report) with TLogSession, in a 200 MB log beside an empty one. The
// ratio_to_empty counter is the first time over the second; unindexed_ms is the first fault
// into the long log, which another program wrote: that one reads and writes it whole.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "exception/base/options/module_options.h"
#include "exception/report/log/log_session.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReportSize = 76 * 1024;
constexpr std::size_t kLongLog = 200 * 1024 * 1024;

// A report as the builder writes it: sections of fields and a deep call-stack table.
std::string Report(int id, std::string_view message) {
    std::string text =
        "ZivovaDuv 6.0.6\r\n\r\nException:\r\n----------------------\r\n  2.6 Message: " +
        std::string(message) + "\r\n  2.7 ID     : " + std::to_string(id) +
        "\r\n  2.8 Count  : 1\r\n\r\nCall Stack Information:\r\n" + std::string(96, '-') +
        "\r\n|Methods |Details|Stack   |Address |Module      |Offset  |Unit        |Line  |\r\n" +
        std::string(96, '-');
    char line[128];
    for (int frame = 0; text.size() < kReportSize; ++frame) {
        std::snprintf(line, sizeof line,
                      "\r\n|*Exception Thread: ID=%d; Priority=0; Class=    |%08X|%08X|%-12s|%08X|",
                      4000 + id, 0x12F000 + frame * 16, 0x401000 + frame * 7, "velkoran",
                      frame * 3);
        text += line;
    }
    return text + "\r\n" + std::string(96, '-');
}

struct Logs {
    fs::path Root = fs::temp_directory_path() / ("zd_log_bench_" + std::to_string(getpid()));
    zivovaduv::TZivovaDuvModuleOptions Options{"/opt/velkoran/velkoran", false};
    int NextId = 1;

    // The long log as another program (or an earlier version) wrote it.
    Logs() {
        fs::create_directories(Root);
        Options.SetErrorsNumber(100000);
        std::ofstream log(Root / "long.zdl", std::ios::binary);
        for (std::size_t size = 0; size < kLongLog; size += kReportSize) {
            log << Report(NextId++, "Field 'CODIGO' must have a value") << "\r\n\r\n\r\n\r\n";
        }
    }
    ~Logs() { fs::remove_all(Root); }

    // One fault's saves into the log File: the report before its dialog, then the answered one.
    double Fault(const fs::path& file) {
        Options.SetOutputPath(file.string());
        zivovaduv::TLogSession session;
        std::string textToSend;
        const int id = NextId++;
        const auto start = std::chrono::steady_clock::now();
        session.SaveReportBeforeDialog(Options, Report(id, "Field 'CODIGO' must have a value"), {});
        session.SaveReportToLogFile(Options, Report(id, "Field 'CODIGO' must have a value."),
                                    textToSend, {});
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

Logs& TheLogs() {
    static Logs logs;
    return logs;
}

void BM_FaultIntoEmptyLog(benchmark::State& state) {
    const fs::path empty = TheLogs().Root / "empty.zdl";
    for (auto _ : state) {
        fs::remove(empty);
        state.SetIterationTime(TheLogs().Fault(empty));
    }
}

void BM_FaultInto200MBLog(benchmark::State& state) {
    const fs::path empty = TheLogs().Root / "empty.zdl";
    state.counters["unindexed_ms"] = TheLogs().Fault(TheLogs().Root / "long.zdl") * 1000;
    double longSeconds = 0;
    double emptySeconds = 0;
    for (auto _ : state) {
        const double seconds = TheLogs().Fault(TheLogs().Root / "long.zdl");
        state.SetIterationTime(seconds);
        longSeconds += seconds;
        state.PauseTiming();
        fs::remove(empty);
        emptySeconds += TheLogs().Fault(empty);
        state.ResumeTiming();
    }
    state.counters["ratio_to_empty"] = longSeconds / emptySeconds;
}

}  // namespace

BENCHMARK(BM_FaultIntoEmptyLog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FaultInto200MBLog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
