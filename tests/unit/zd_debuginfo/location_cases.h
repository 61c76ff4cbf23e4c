/*
 * Checks a scanner's unit, routine, line and source answers for each code offset against an
 * expected case, and tags every failure with that offset in hex.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>

#include "exception/base/debuginfo/debug_scanner.h"

namespace zivovaduv::fixtures {

// What a scanner should answer for one code offset.
struct TLocationCase {
    uint32_t Va;
    std::string Unit;
    std::string Proc;
    uint32_t ProcOffset;
    // ProcOffset and LineOffset are distances from the routine's and the line's start: in
    // Button1Click at 0x120, the offset 0x124 gives 4.
    uint32_t Line;
    uint32_t LineOffset;
    std::string Source;
};

// The EXPECT_ checks do not stop the loop, so every case reports all four lookups even after one
// of them fails.
inline void ExpectLocations(const TELDebugScanner& scanner, std::span<const TLocationCase> cases) {
    for (const TLocationCase& expected : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "va 0x" << expected.Va);
        EXPECT_EQ(scanner.ModuleNameFromAddr(expected.Va), expected.Unit);
        const TELProcAtAddr proc = scanner.ProcNameFromAddr(expected.Va);
        EXPECT_EQ(proc.Name, expected.Proc);
        EXPECT_EQ(proc.Offset, expected.ProcOffset);
        const TELLineAtAddr line = scanner.LineNumberFromAddr(expected.Va);
        EXPECT_EQ(line.Line, expected.Line);
        EXPECT_EQ(line.Offset, expected.LineOffset);
        EXPECT_EQ(scanner.SourceNameFromAddr(expected.Va), expected.Source);
    }
}

}  // namespace zivovaduv::fixtures
