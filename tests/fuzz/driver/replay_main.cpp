// Runs a libFuzzer target without libFuzzer: every file of the seed corpus, then a bounded
// number of inputs mutated from the seeds by a fixed-seed generator, so a run is repeatable.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// The error_code keeps is_directory from throwing; a missing folder, or a path that is not a
// folder, gives no seeds.
std::vector<Bytes> readCorpus(const std::filesystem::path& folder) {
    std::vector<Bytes> seeds;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return seeds;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return seeds;
}

Bytes mutate(Bytes input, std::mt19937& random) {
    // Applies 1 to 8 random edits, each an overwrite, insert, erase or truncation; on an empty
    // input only the insert changes anything.
    const int steps = 1 + static_cast<int>(random() % 8);
    for (int step = 0; step < steps; ++step) {
        switch (random() % 4) {
            case 0:
                if (!input.empty()) {
                    input[random() % input.size()] = static_cast<uint8_t>(random());
                }
                break;
            case 1:
                // On an empty input the byte goes in at the start.
                input.insert(input.begin() + (input.empty() ? 0 : random() % input.size()),
                             static_cast<uint8_t>(random()));
                break;
            case 2:
                if (!input.empty()) {
                    input.erase(input.begin() + random() % input.size());
                }
                break;
            default:
                if (!input.empty()) {
                    // The new size is drawn from 0 to size, so the input may become empty.
                    input.resize(random() % (input.size() + 1));
                }
                break;
        }
    }
    return input;
}

}  // namespace

// fuzz_<target> [corpus folder] [-runs=N]: N generated inputs after the seeds (20000 unless
// given), as libFuzzer's own flag counts them; -runs=0 replays the seeds alone.
int main(int argc, char** argv) {
    std::vector<Bytes> seeds = argc > 1 ? readCorpus(argv[1]) : std::vector<Bytes>{};
    for (const Bytes& seed : seeds) {
        LLVMFuzzerTestOneInput(seed.data(), seed.size());
    }
    // The fixed seed gives every run the same sequence of generated inputs for the same seeds.
    std::mt19937 random(20261212);
    const std::string runsFlag = "-runs=";
    // The flag is read only as the second argument; a value that is not a number makes stoi throw.
    const int rounds = argc > 2 && std::string(argv[2]).starts_with(runsFlag)
                           ? std::stoi(std::string(argv[2]).substr(runsFlag.size()))
                           : 20000;
    for (int round = 0; round < rounds; ++round) {
        Bytes input;
        // When there are no seeds, and otherwise about one round in four, the input is 0 to 511
        // random bytes.
        if (seeds.empty() || random() % 4 == 0) {
            input.resize(random() % 512);
            for (uint8_t& byte : input) {
                byte = static_cast<uint8_t>(random());
            }
        } else {
            input = mutate(seeds[random() % seeds.size()], random);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("replayed %zu seeds and %d generated inputs without a crash\n", seeds.size(),
                rounds);
    return 0;
}
