#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds a module's stored-data block (layout in stored_data_format.h) from the units,
// routines and line rows the build's debug-data tool reads out of the program.
namespace zivovaduv {

struct TStoredRoutine {
    std::uint64_t Start = 0;
    std::string ClassName;
    std::string ProcName;
    std::uint32_t FirstLine = 0;
    std::uint32_t Unit = 0;
    // Inlined code: the routine it was inlined into, and the line and source file of the call
    // there.
    std::optional<std::uint32_t> Caller;
    std::uint32_t CallLine = 0;
    std::uint32_t CallUnit = 0;
};

// The innermost routine of a piece of code.
struct TStoredRange {
    std::uint64_t Start = 0;
    std::uint32_t Size = 0;
    std::uint32_t Routine = 0;
};

struct TStoredLine {
    std::uint64_t Address = 0;
    std::uint32_t Line = 0;  // 0 starts code without a line
    std::uint32_t Unit = 0;
};

struct TStoredDebugModel {
    std::vector<std::string> Units;
    std::vector<TStoredRoutine> Routines;
    std::vector<TStoredRange> Ranges;  // sorted and disjoint
    std::vector<TStoredLine> Lines;    // sorted by address
};

struct TStoredBlockSettings {
    std::uint16_t DataVersion = 6006;
    double LinkTime = 0;
    // What the leak catcher does in the program (its bits in leak_catcher.h); 0 leaves it off.
    std::uint8_t LeakOptions = 0;
    // The options image of TZivovaDuvModuleOptions::SaveToStream; empty for none.
    std::vector<std::uint8_t> OptionsImage;
    // Names are enciphered under this phrase; the block carries it only when asked.
    std::string PassPhrase;
    bool StorePassPhrase = true;
};

std::vector<std::uint8_t> BuildStoredDataBlock(const TStoredDebugModel& model,
                                               const TStoredBlockSettings& settings);

}  // namespace zivovaduv
