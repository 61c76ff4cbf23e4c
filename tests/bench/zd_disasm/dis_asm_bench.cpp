// Decoding throughput of the 32-bit disassembler against capstone over the same 1 MB of code.
// "throughput_ratio" above 1 means the library's decoder is faster than capstone.
#include <benchmark/benchmark.h>
#include <capstone/capstone.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "exception/base/disasm/dis_asm.h"
#include "tests/support/block_memory.h"

namespace {

using namespace zivovaduv;

// Both decoders see the code as mapped at this address, and every address handed to them starts
// here.
constexpr uint64_t kBase = 0x00401000;
// This is 1,048,576 bytes, the least the buffer holds.
constexpr size_t kCodeSize = 1 << 20;

// 1 MB of instructions as compilers emit them, in a fixed random order.
const std::vector<uint8_t>& Code() {
    // The lambda runs once, on the first call, and every sweep reads the same buffer.
    static const std::vector<uint8_t> code = [] {
        // Sequences are copied whole, so the buffer never ends partway through an instruction.
        const std::vector<std::vector<uint8_t>> pool = {
            {0x55},
            {0x8B, 0xEC},
            {0x83, 0xEC, 0x10},
            {0x8B, 0x45, 0x08},
            {0x89, 0x44, 0x24, 0x04},
            {0x8D, 0x04, 0x8D, 0x00, 0x20, 0x40, 0x00},
            {0xE8, 0x10, 0x00, 0x00, 0x00},
            {0x74, 0x05},
            {0x0F, 0x85, 0x00, 0x01, 0x00, 0x00},
            {0x85, 0xC0},
            {0x33, 0xC0},
            {0x68, 0x00, 0x50, 0x40, 0x00},
            {0xC7, 0x45, 0xF8, 0x01, 0x00, 0x00, 0x00},
            {0x64, 0xA1, 0x30, 0x00, 0x00, 0x00},
            {0x0F, 0xB6, 0x06},
            {0xF3, 0xA5},
            {0xDD, 0x45, 0xF0},
            {0xDE, 0xC1},
            {0x0F, 0xFC, 0xC1},
            {0x66, 0x89, 0x07},
            {0xFF, 0x15, 0x00, 0x30, 0x40, 0x00},
            {0x5D},
            {0xC3},
        };
        // The fixed seed gives the same order on every run, so both decoders always see identical
        // bytes.
        std::mt19937 random(20261212);
        std::vector<uint8_t> bytes;
        // The loop stops once the size reaches kCodeSize, so it can overshoot by up to 6 bytes.
        // For example, 1,048,575 bytes plus a 7-byte sequence ends at 1,048,582.
        while (bytes.size() < kCodeSize) {
            const auto& instruction = pool[random() % pool.size()];
            bytes.insert(bytes.end(), instruction.begin(), instruction.end());
        }
        return bytes;
    }();
    return code;
}

// This sweeps the buffer linearly, decoding each instruction to text. It returns the count of
// decode calls made.
size_t SweepOurs() {
    const std::vector<uint8_t>& code = Code();
    TBlockMemory memory(kBase, code);
    TDisAsm disasm(memory);
    std::string text;
    size_t instructions = 0;
    // The count grows after every decode, including a failed one.
    for (uint64_t offset = 0; offset < code.size(); ++instructions) {
        const uint32_t size = disasm.DisassembleInstruction(kBase + offset, text);
        // A size of 0 means the decode failed. Adding the whole code size ends the loop instead of
        // retrying the same offset forever.
        offset += size == 0 ? code.size() : size;
    }
    return instructions;
}

// cs_disasm_iter advances bytes, size and address itself and returns false at the end or at bytes
// it cannot decode. One cs_insn buffer is reused for every instruction.
size_t SweepCapstone(csh Handle, cs_insn* Instruction) {
    const std::vector<uint8_t>& code = Code();
    const uint8_t* bytes = code.data();
    size_t size = code.size();
    uint64_t address = kBase;
    size_t instructions = 0;
    while (cs_disasm_iter(Handle, &bytes, &size, &address, Instruction)) {
        ++instructions;
    }
    return instructions;
}

// This owns a capstone handle and one instruction buffer. Callers make it outside their timed
// loops, so opening and allocating are not measured.
struct TCapstone {
    TCapstone() {
        cs_open(CS_ARCH_X86, CS_MODE_32, &Handle);
        Instruction = cs_malloc(Handle);
    }
    ~TCapstone() {
        cs_free(Instruction, 1);
        cs_close(&Handle);
    }
    csh Handle = 0;
    cs_insn* Instruction = nullptr;
};

void BM_DisAsm32(benchmark::State& State) {
    for (auto _ : State) {
        benchmark::DoNotOptimize(SweepOurs());
    }
    // Reporting bytes processed lets the library print a rate per second alongside the time.
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Code().size()));
}

void BM_Capstone32(benchmark::State& State) {
    TCapstone capstone;
    for (auto _ : State) {
        benchmark::DoNotOptimize(SweepCapstone(capstone.Handle, capstone.Instruction));
    }
    State.SetBytesProcessed(static_cast<int64_t>(State.iterations() * Code().size()));
}

// Both sweeps in each iteration; the counter is capstone's time over ours.
void BM_ThroughputRatio(benchmark::State& State) {
    TCapstone capstone;
    double ours = 0;
    double theirs = 0;
    for (auto _ : State) {
        // Three timestamps split each iteration between the two sweeps. For example, 30 ms for
        // capstone over 20 ms for ours gives 1.5.
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SweepOurs());
        const auto middle = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SweepCapstone(capstone.Handle, capstone.Instruction));
        const auto end = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(middle - start).count();
        theirs += std::chrono::duration<double>(end - middle).count();
    }
    State.counters["throughput_ratio"] = theirs / ours;
}

// No iteration count is set, so the library picks how many sweeps each benchmark runs.
BENCHMARK(BM_DisAsm32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Capstone32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThroughputRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
