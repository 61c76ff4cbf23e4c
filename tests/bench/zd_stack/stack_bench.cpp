// Capturing and resolving a 30-frame call stack: the library's stack scan resolved through
// the program's stored debug data, against _Unwind_Backtrace with each frame resolved by
// libdw (routine name, source file and line) from the program's DWARF data. The libdw
// session is opened once, as a program that keeps it would. "time_ratio" is the library's
// time over the baseline's; the goal is at most 1.
#include <benchmark/benchmark.h>
#include <elfutils/libdwfl.h>
#include <unistd.h>
#include <unwind.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "exception/capture/stack/stack_walker.h"

namespace {

using namespace zivovaduv;

constexpr std::size_t kFrames = 30;

class TLibdw {
  public:
    TLibdw() {
        static char* debugInfoPath = nullptr;
        static const Dwfl_Callbacks callbacks = {
            dwfl_linux_proc_find_elf, dwfl_standard_find_debuginfo, nullptr, &debugInfoPath};
        dwfl_ = dwfl_begin(&callbacks);
        dwfl_linux_proc_report(dwfl_, getpid());
        dwfl_report_end(dwfl_, nullptr, nullptr);
    }
    ~TLibdw() { dwfl_end(dwfl_); }

    // Name, file and line of each address; the count of lines found.
    std::size_t Resolve(const std::vector<Dwarf_Addr>& addresses) const {
        std::size_t found = 0;
        for (const Dwarf_Addr address : addresses) {
            Dwfl_Module* module = dwfl_addrmodule(dwfl_, address - 1);
            if (module == nullptr) {
                continue;
            }
            benchmark::DoNotOptimize(dwfl_module_addrname(module, address - 1));
            Dwfl_Line* line = dwfl_module_getsrc(module, address - 1);
            int number = 0;
            if (line != nullptr &&
                dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr) != nullptr) {
                ++found;
            }
        }
        return found;
    }

  private:
    Dwfl* dwfl_ = nullptr;
};

std::vector<Dwarf_Addr> UnwindBacktrace() {
    std::vector<Dwarf_Addr> addresses;
    addresses.reserve(kFrames);
    _Unwind_Backtrace(
        [](_Unwind_Context* context, void* data) {
            auto& out = *static_cast<std::vector<Dwarf_Addr>*>(data);
            out.push_back(_Unwind_GetIP(context));
            return out.size() < kFrames ? _URC_NO_REASON : _URC_END_OF_STACK;
        },
        &addresses);
    return addresses;
}

std::size_t CaptureOurs(std::uintptr_t stackTop) {
    TStackWalk walk;
    walk.StackPointer = __builtin_frame_address(0);
    walk.StackTop = reinterpret_cast<const void*>(stackTop);
    walk.MaxCount = kFrames;
    return GetCallStack(walk)->Count();
}

// Runs the work below this many frames of its own.
__attribute__((noinline)) std::size_t Descend(int depth, const std::function<std::size_t()>& work) {
    if (depth == 0) {
        return work();
    }
    const std::size_t result = Descend(depth - 1, work);
    benchmark::DoNotOptimize(result);
    return result + 0;
}

constexpr int kDepth = static_cast<int>(kFrames) - 4;  // the benchmark's own frames make 30

std::uintptr_t StackTop() {
    static const std::uintptr_t top = CurrentThreadStackBounds()->High;
    return top;
}

void BM_LibraryCaptureAndResolve(benchmark::State& state) {
    const std::uintptr_t top = StackTop();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Descend(kDepth, [top] { return CaptureOurs(top); }));
    }
}

void BM_UnwindBacktraceAndLibdw(benchmark::State& state) {
    const TLibdw libdw;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Descend(kDepth, [&libdw] { return libdw.Resolve(UnwindBacktrace()); }));
    }
}

void BM_TimeRatio(benchmark::State& state) {
    const TLibdw libdw;
    const std::uintptr_t top = StackTop();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Descend(kDepth, [top] { return CaptureOurs(top); }));
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            Descend(kDepth, [&libdw] { return libdw.Resolve(UnwindBacktrace()); }));
        const auto end = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["time_ratio"] = ours / theirs;
}

BENCHMARK(BM_LibraryCaptureAndResolve)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnwindBacktraceAndLibdw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeRatio)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
