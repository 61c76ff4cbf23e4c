#include "exception/base/debuginfo/jcl_debug_scanner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "jcl_data_writer.h"
#include "location_cases.h"

namespace zivovaduv {
namespace {

// Two units; Unit1's first routine, line and source file start 0x20 after the unit.
std::vector<uint8_t> TwoUnits(bool checksum = true) {
    return fixtures::TJclDataWriter()
        .Unit(0x000, "System")
        .Unit(0x100, "Unit1")
        .Source(0x010, "System.pas")
        .Source(0x120, R"(C:\Work\Unit1.pas)")
        .Routine(0x010, "Foo")
        .Routine(0x0C0, "Bar")
        .Routine(0x120, "TForm1.Button1Click")
        .Routine(0x180, "@LStrAsg")
        .Line(0x010, 10)
        .Line(0x018, 11)
        .Line(0x0C0, 40)
        .Line(0x120, 25)
        .Line(0x130, 27)
        .Line(0x140, 24)
        .Build(checksum);
}

TEST(JclDebugScanner, AnswersUnitRoutineLineAndSourceForCodeOffsets) {
    const std::string unit1Source = R"(C:\Work\Unit1.pas)";
    const fixtures::TLocationCase cases[] = {
        {0x014, "System", "Foo", 4, 10, 4, "System.pas"},
        {0x124, "Unit1", "TForm1.Button1Click", 4, 25, 4, unit1Source},
        {0x130, "Unit1", "TForm1.Button1Click", 0x10, 27, 0, unit1Source},
        // before the unit's first routine and line: those of System do not count
        {0x110, "Unit1", "", 0, 0, 0, ""},
        // a line number below the one before
        {0x184, "Unit1", "@LStrAsg", 4, 24, 0x44, unit1Source},
        {0x000, "System", "", 0, 0, 0, ""},
    };
    const TELBinDebugScanner scanner(TwoUnits());
    ASSERT_TRUE(scanner.ValidFormat());
    fixtures::ExpectLocations(scanner, cases);
}

TEST(JclDebugScanner, DecodesEveryNameForm) {
    const std::vector<std::string> names = {
        "Button1Click",    // packed codes from the first byte
        "@HandleFinally",  // "@", then packed codes
        "_9zZ",            // the code table's edges
        "TForm1.Create",   // scrambled text
        "Ol\xAA"
        "a",                   // a byte that stays as it is in scrambled text
        std::string(300, 'x')  // packed names stop at 255 characters
    };
    fixtures::TJclDataWriter writer;
    for (size_t i = 0; i < names.size(); ++i) {
        writer.Unit(static_cast<uint32_t>(i * 0x10), names[i]);
    }
    const TELBinDebugScanner scanner(writer.Build());
    ASSERT_TRUE(scanner.ValidFormat());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(scanner.ModuleNameFromAddr(static_cast<uint32_t>(i * 0x10)),
                  names[i].substr(0, 255));
    }
    EXPECT_EQ(scanner.NameAt(0), "");
    EXPECT_EQ(scanner.NameAt(0xFFFFFFFF), "");
}

TEST(JclDebugScanner, RejectsDamagedData) {
    struct TCase {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Damage;
        bool Checksum;
        bool Valid;
    };
    const TCase cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, true, true},
        {"one byte flipped", [](std::vector<uint8_t>& d) { d[d.size() / 2] ^= 0x01; }, true, false},
        {"one byte flipped, no checksum", [](std::vector<uint8_t>& d) { d[d.size() / 2] ^= 1; },
         false, true},
        {"last word cut", [](std::vector<uint8_t>& d) { d.resize(d.size() - 4); }, true, false},
        {"length not a multiple of 4", [](std::vector<uint8_t>& d) { d.push_back(0); }, false,
         false},
        {"header only", [](std::vector<uint8_t>& d) { d.resize(34); }, false, false},
        {"signature", [](std::vector<uint8_t>& d) { d[3] = 'H'; }, false, false},
        {"version", [](std::vector<uint8_t>& d) { d[4] = 2; }, false, false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        std::vector<uint8_t> data = TwoUnits(test.Checksum);
        test.Damage(data);
        EXPECT_EQ(IsValidJclDebugData(data), test.Valid);
        const TELBinDebugScanner scanner(data);
        EXPECT_EQ(scanner.ValidFormat(), test.Valid);
        if (!test.Valid) {
            EXPECT_EQ(scanner.ModuleNameFromAddr(0x124), "");
        }
    }
}

// Tables and names that point past the data end where the data end, and a table whose
// last integer never ends keeps the entries before it.
TEST(JclDebugScanner, TablesAndNamesOutsideTheDataGiveNothing) {
    std::vector<uint8_t> data = TwoUnits(false);
    const auto setU32 = [&data](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            data[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    setU32(13, 0xFFFFFFF0);  // routine table
    setU32(21, 0xFFFFFFF0);  // name area
    const TELBinDebugScanner scanner(data);
    ASSERT_TRUE(scanner.ValidFormat());
    EXPECT_EQ(scanner.ModuleNameFromAddr(0x124), "");
    EXPECT_EQ(scanner.ProcNameFromAddr(0x124).Name, "");
    EXPECT_EQ(scanner.LineNumberFromAddr(0x124).Line, 25u);

    std::vector<uint8_t> endless = TwoUnits(false);
    const uint32_t lines = endless[17] | endless[18] << 8;
    // After the first line entry (two one-byte integers), every byte says "more follows".
    std::fill(endless.begin() + lines + 2, endless.end(), 0xFF);
    const TELBinDebugScanner truncated(endless);
    EXPECT_EQ(truncated.LineNumberFromAddr(0x014).Line, 10u);
    EXPECT_EQ(truncated.LineNumberFromAddr(0x124).Line, 0u);
}

}  // namespace
}  // namespace zivovaduv
