// Cost of the raise hooks: 100,000 exceptions thrown and caught with the library active
// (each raise decided as handled and handed to a sink that reports nothing) against the same
// with the library inactive, and the same for a throw through 20 frames of RAII-only code.
// The "active_to_inactive" counters are the active time over the inactive one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "exception/capture/hooks/raise_sink.h"

namespace {

using namespace zivovaduv;

constexpr int kExceptions = 100000;
constexpr int kRaiiFrames = 20;

class TQuietSink : public TZivovaDuvRaiseSink {
  public:
    void ExceptionRaised(const TRaiseData&, const TRaiseWalkResult& result) override {
        benchmark::DoNotOptimize(result.Decision.Handled);
    }
    void HandlerEnded(const void*, const TRaiseData&) override {}
    void FaultCaptured(const TFaultCapture&) override {}
};

TQuietSink sink;
volatile int cleanups = 0;

struct TGuard {
    ~TGuard() { cleanups = cleanups + 1; }
};

__attribute__((noinline)) void ThrowPlain() {
    throw std::runtime_error("benchmark");
}

__attribute__((noinline)) void ThrowThroughRaii(int depth) {
    TGuard guard;
    if (depth == 0) {
        throw std::runtime_error("benchmark");
    }
    ThrowThroughRaii(depth - 1);
}

void PlainLoop() {
    for (int i = 0; i < kExceptions; ++i) {
        try {
            ThrowPlain();
        } catch (const std::runtime_error&) {
        }
    }
}

void RaiiLoop() {
    for (int i = 0; i < kExceptions; ++i) {
        try {
            ThrowThroughRaii(kRaiiFrames - 1);
        } catch (const std::runtime_error&) {
        }
    }
}

double Seconds(void (*loop)(), bool active) {
    if (active) {
        ActivateHooks(&sink);
    }
    const auto start = std::chrono::steady_clock::now();
    loop();
    const auto end = std::chrono::steady_clock::now();
    DeactivateHooks();
    return std::chrono::duration<double>(end - start).count();
}

void Measure(benchmark::State& state, void (*loop)()) {
    double active = 0;
    double inactive = 0;
    for (auto _ : state) {
        inactive += Seconds(loop, false);
        active += Seconds(loop, true);
    }
    state.counters["active_to_inactive"] = active / inactive;
}

void BM_ThrowCatch(benchmark::State& state) {
    Measure(state, PlainLoop);
}

void BM_ThrowThrough20RaiiFrames(benchmark::State& state) {
    Measure(state, RaiiLoop);
}

BENCHMARK(BM_ThrowCatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ThrowThrough20RaiiFrames)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
