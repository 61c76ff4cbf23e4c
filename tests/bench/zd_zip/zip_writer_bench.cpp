// Time to pack a 50 MB folder of report-like files with TZipWriter, beside the "zip -9" command
// on the same folder. The ratio_to_zip9 counter is TZipWriter's time over the command's, and
// size_ratio compares the archive sizes the same way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "exception/report/zip/zip_writer.h"

namespace {

namespace fs = std::filesystem;

// The folder holds 40 text files of about 1,000,000 bytes and 5 images of 2,000,000 bytes,
// 50,000,000 bytes in nominal size; the same product is the byte count each benchmark reports per
// iteration.
constexpr std::size_t kTextFiles = 40;
constexpr std::size_t kTextSize = 1000000;
constexpr std::size_t kImageFiles = 5;
constexpr std::size_t kImageSize = 2000000;

// Exception logs: call stacks with addresses, module and unit names, repeated headers.
std::string ReportText(std::mt19937& random) {
    static const char* const kUnits[] = {"Unit1",         "uDM",     "uPedidos",
                                         "ZivovaDuvCore", "Forms",   "Controls",
                                         "DBClient",      "SqlExpr", "System"};
    static const char* const kRoutines[] = {"TForm1.Button1Click",       "TDM2.CDSAfterScroll",
                                            "TCustomClientDataSet.Post", "TControl.Click",
                                            "TApplication.Run",          "TWinControl.WndProc"};
    std::string text;
    char line[256];
    // Whole entries are appended until the text reaches kTextSize, so each text file runs past
    // 1,000,000 bytes by up to one entry.
    while (text.size() < kTextSize) {
        // Each entry has between 4 and 23 stack lines (4 plus 0 to 19).
        const int entries = 4 + static_cast<int>(random() % 20);
        text +=
            "Date/Time     : 12/12/2026 13:25:16\r\nException     : EDatabaseError\r\n"
            "Message       : Field 'CODIGO' must have a value\r\nCall Stack    :\r\n";
        for (int i = 0; i < entries; ++i) {
            // The moduli 9 and 6 are the lengths of kUnits and kRoutines, so they must change with
            // those arrays; the addresses fall between 0x400000 and 0x5FFFFF.
            std::snprintf(line, sizeof line, "[%016llX] %s.%s (Line %u, \"%s.pas\" + %u) + $%X\r\n",
                          0x400000ULL + random() % 0x200000, kUnits[random() % 9],
                          kRoutines[random() % 6], static_cast<unsigned>(random() % 4000),
                          kUnits[random() % 9], static_cast<unsigned>(random() % 40),
                          static_cast<unsigned>(random() % 0x100));
            text += line;
        }
        text += "\r\n";
    }
    return text;
}

// Screen captures: rows of flat colour with a little noise, like window backgrounds and text.
std::string Screenshot(std::mt19937& random) {
    // Raw bytes with no image header; only the byte pattern matters to the packers.
    std::string pixels(kImageSize, '\0');
    std::uint8_t colour = 0xF0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // A new colour starts every 3000 bytes, and about one byte in 16 is replaced by a random
        // byte.
        if (i % 3000 == 0) {
            colour = static_cast<std::uint8_t>(random());
        }
        pixels[i] = static_cast<char>(random() % 16 == 0 ? random() : colour);
    }
    return pixels;
}

struct Folder {
    // The process id keeps parallel runs apart, and the archives are written in Root, outside
    // Files, so zip's "." never packs an earlier archive.
    fs::path Root = fs::temp_directory_path() / ("zd_zip_bench_" + std::to_string(getpid()));
    fs::path Files = Root / "report";
    std::vector<fs::path> Paths;

    Folder() {
        fs::create_directories(Files);
        // The fixed seed gives the same content on every run; files are named report0.txt to
        // report39.txt, then screen40.bmp to screen44.bmp.
        std::mt19937 random(2026);
        for (std::size_t i = 0; i < kTextFiles + kImageFiles; ++i) {
            const bool text = i < kTextFiles;
            Paths.push_back(Files / ((text ? "report" : "screen") + std::to_string(i) +
                                     (text ? ".txt" : ".bmp")));
            std::ofstream(Paths.back(), std::ios::binary)
                << (text ? ReportText(random) : Screenshot(random));
        }
    }
    // Removing Root also deletes the archives written beside the folder.
    ~Folder() { fs::remove_all(Root); }
};

// The folder is built on the first call, which each benchmark makes before its timed loop, and
// removed at program exit.
Folder& TheFolder() {
    static Folder folder;
    return folder;
}

double ZipCommand(const fs::path& archive) {
    // zip -r adds to an archive that already exists, so the old one is removed to make each run
    // pack from scratch.
    fs::remove(archive);
    const std::string command =
        "cd '" + TheFolder().Files.string() + "' && zip -9 -q -r '" + archive.string() + "' .";
    const auto start = std::chrono::steady_clock::now();
    // Any failure, including a missing zip command, aborts the whole run rather than timing a
    // partial archive.
    if (std::system(command.c_str()) != 0) {
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The timed span includes opening the writer and Close, so the whole archive is counted; entries
// take the bare file name, giving a flat archive like the command's.
double ZipWriter(const fs::path& archive) {
    const auto start = std::chrono::steady_clock::now();
    zivovaduv::TZipWriter writer(archive, "");
    for (const fs::path& path : TheFolder().Paths) {
        if (!writer.AddFile(path, path.filename())) {
            std::abort();
        }
    }
    if (!writer.Close()) {
        std::abort();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ZipCommand(benchmark::State& state) {
    const fs::path archive = TheFolder().Root / "command.zip";
    for (auto _ : state) {
        // Manual time: the iteration counts only the seconds the command took.
        state.SetIterationTime(ZipCommand(archive));
    }
    state.SetBytesProcessed(state.iterations() *
                            (kTextFiles * kTextSize + kImageFiles * kImageSize));
}

void BM_TZipWriter(benchmark::State& state) {
    const fs::path archive = TheFolder().Root / "writer.zip";
    const fs::path baseline = TheFolder().Root / "baseline.zip";
    double writerSeconds = 0;
    double commandSeconds = 0;
    for (auto _ : state) {
        // Only the writer's seconds are the iteration time; the command runs paused, and its
        // seconds are kept for the ratio alone.
        const double seconds = ZipWriter(archive);
        state.SetIterationTime(seconds);
        writerSeconds += seconds;
        state.PauseTiming();
        commandSeconds += ZipCommand(baseline);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() *
                            (kTextFiles * kTextSize + kImageFiles * kImageSize));
    // For example, a writer total of 1.2 s against a command total of 2.4 s gives 0.5; size_ratio
    // below 1 means the writer's archive is smaller.
    state.counters["ratio_to_zip9"] = writerSeconds / commandSeconds;
    state.counters["size_ratio"] =
        static_cast<double>(fs::file_size(archive)) / static_cast<double>(fs::file_size(baseline));
}

}  // namespace

BENCHMARK(BM_ZipCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TZipWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
