// Cost of the leak catcher on the heap of a program that catches leaks, against the plain
// allocator underneath it (the C library's own malloc and free) in the same run:
// - 300,000 malloc/free pairs of 16 to 256 bytes;
// - the same pairs made 30 frames deep;
// - 300,000 blocks kept, then freed;
// - the pairs of four such runs made by 4 threads together, against one thread making them
//   all alone ("four_threads_to_one": below 1 when the threads do not hold each other up).
// The "catcher_to_plain" counters are the catcher's time over the plain allocator's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

extern "C" {
void* __libc_malloc(std::size_t size);
void __libc_free(void* block);
}

namespace {

constexpr int kPairs = 300000;
constexpr int kDepth = 30;
constexpr int kThreads = 4;

struct THeap {
    void* (*Allocate)(std::size_t);
    void (*Free)(void*);
};

const THeap kPlain{__libc_malloc, __libc_free};
const THeap kCatcher{std::malloc, std::free};

std::size_t SizeOf(int i) {
    return 16 + static_cast<std::size_t>(i * 37) % 241;
}

__attribute__((noinline)) void Pairs(const THeap& heap, int count) {
    for (int i = 0; i < count; ++i) {
        auto* block = static_cast<char*>(heap.Allocate(SizeOf(i)));
        block[0] = static_cast<char>(i);
        benchmark::DoNotOptimize(block);
        heap.Free(block);
    }
}

__attribute__((noinline)) void Deep(int depth, const THeap& heap, int count) {
    if (depth <= 1) {
        Pairs(heap, count);
    } else {
        Deep(depth - 1, heap, count);
    }
    benchmark::DoNotOptimize(depth);
}

__attribute__((noinline)) void Kept(const THeap& heap, int count) {
    std::vector<void*> blocks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        blocks[static_cast<std::size_t>(i)] = heap.Allocate(SizeOf(i));
        benchmark::DoNotOptimize(blocks[static_cast<std::size_t>(i)]);
    }
    for (void* block : blocks) {
        heap.Free(block);
    }
}

template <typename TWork>
double Seconds(TWork work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename TWork>
void Compare(benchmark::State& state, TWork work) {
    double plain = 0;
    double catcher = 0;
    for (auto _ : state) {
        plain += Seconds([&] { work(kPlain); });
        catcher += Seconds([&] { work(kCatcher); });
    }
    state.counters["catcher_to_plain"] = catcher / plain;
}

void BM_Pairs16To256(benchmark::State& state) {
    Compare(state, [](const THeap& heap) { Pairs(heap, kPairs); });
}

void BM_Pairs30FramesDeep(benchmark::State& state) {
    Compare(state, [](const THeap& heap) { Deep(kDepth, heap, kPairs); });
}

void BM_KeptBlocks(benchmark::State& state) {
    Compare(state, [](const THeap& heap) { Kept(heap, kPairs); });
}

void BM_FourThreads(benchmark::State& state) {
    double alone = 0;
    double together = 0;
    for (auto _ : state) {
        alone += Seconds([] { Pairs(kCatcher, kPairs * kThreads); });
        together += Seconds([] {
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                threads.emplace_back([] { Pairs(kCatcher, kPairs); });
            }
            for (std::thread& thread : threads) {
                thread.join();
            }
        });
    }
    state.counters["four_threads_to_one"] = together / alone;
}

BENCHMARK(BM_Pairs16To256)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Pairs30FramesDeep)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeptBlocks)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FourThreads)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
