/*
 * Builds a TD32 block with two units and checks the scanner's location answers, the undecoration
 * of routine names, and refusal of damaged blocks. For a refused block no lookup answers. The
 * damage cases find the bytes to change by reading the block's own directory.
 */
#include "exception/base/debuginfo/td32_scanner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "location_cases.h"
#include "td32_block_writer.h"

namespace zivovaduv {
namespace {

// System covers 0x000 to 0x0FF and Unit1 0x100 to 0x1FF. An unknown record comes first, and a data
// symbol sits at Button1Click's start. System.pas has two line tables.
std::vector<uint8_t> TwoUnits() {
    return fixtures::TTd32BlockWriter()
        .Module("System", {{0x000, 0x100}})
        .Module("Unit1", {{0x100, 0x100}})
        .Symbol(0x400, {0, 0, 0, 0})
        .Proc("@System@@LStrAsg$qqrv", 0x040, 0x20, 0x204)
        .Data("@Unit1@Counter", 0x120, 1, 0x202)
        .Proc("@Unit1@TForm1@Button1Click$qqrp14System@TObject", 0x120, 0x60)
        .Source("System.pas", {{{10, 0x040}, {11, 0x048}}, {{90, 0x060}, {91, 0x070}}})
        .Source("Unit1.pas", {{{25, 0x120}, {26, 0x128}, {27, 0x130}, {30, 0x17F}}})
        .Build();
}

// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// overflow int.
uint32_t U32At(const std::vector<uint8_t>& data, size_t at) {
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | uint32_t{data[at + 3]} << 24;
}

void SetU32(std::vector<uint8_t>& data, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        data[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST(Td32Scanner, AnswersUnitRoutineLineAndSourceForCodeOffsets) {
    const fixtures::TLocationCase cases[] = {
        // a decorated name in its own unit loses the unit; the data symbol at the
        // routine's start is no routine
        {0x124, "Unit1", "TForm1.Button1Click", 4, 25, 4, "Unit1.pas"},
        {0x130, "Unit1", "TForm1.Button1Click", 0x10, 27, 0, "Unit1.pas"},
        {0x044, "System", "@LStrAsg", 4, 10, 4, "System.pas"},
        // between the last line of one segment's table and the first of the next
        {0x054, "System", "@LStrAsg", 0x14, 11, 0xC, "System.pas"},
        // past the routine's end and the last line of the unit
        {0x190, "Unit1", "", 0, 0, 0, ""},
        {0x300, "", "", 0, 0, 0, ""},
    };
    const TELTD32InfoScanner scanner(TwoUnits());
    ASSERT_TRUE(scanner.ValidData());
    fixtures::ExpectLocations(scanner, cases);
}

TEST(Td32Scanner, UndecoratesRoutineNames) {
    struct TCase {
        const char* Name;
        const char* Unit;
        const char* Expected;
    };
    // '@' becomes '.' and the part from '$' on is dropped. The leading unit goes only when it is a
    // whole segment equal to the unit, ignoring case, so Unit10 stays. "$bctr" leaves the class
    // name.
    const TCase cases[] = {
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Unit1", "TForm1.Button1Click"},
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "UNIT1", "TForm1.Button1Click"},
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Other", "Unit1.TForm1.Button1Click"},
        {"@System@@LStrAsg$qqrv", "System", "@LStrAsg"},
        {"@Unit1@TForm1@$bctr$qqrv", "Unit1", "TForm1"},
        {"@Unit10@Run$qqrv", "Unit1", "Unit10.Run"},
        {"Unit1.Plain", "Unit1", "Plain"},
        {"@Run$qqrv", "", "Run"},
        {"@", "", ""},
    };
    for (const TCase& test : cases) {
        EXPECT_EQ(UndecorateTD32Name(test.Name, test.Unit), test.Expected)
            << test.Name << " in " << test.Unit;
    }
}

TEST(Td32Scanner, RejectsDamagedBlocks) {
    struct TCase {
        const char* What;
        std::function<void(std::vector<uint8_t>&)> Damage;
        bool Valid;
    };
    // Offsets of the first directory, its first entry, and the first symbol record.
    const auto directory = [](const std::vector<uint8_t>& d) { return U32At(d, 4); };
    // This walks the first directory's 12-byte entries to the symbols subsection. TwoUnits always
    // has one, and the walk has no other end.
    const auto symbols = [&](const std::vector<uint8_t>& d) {
        for (uint32_t entry = directory(d) + 16;; entry += 12) {
            if ((d[entry] | d[entry + 1] << 8) == 0x125) {
                return U32At(d, entry + 4);
            }
        }
    };
    const TCase cases[] = {
        {"intact", [](std::vector<uint8_t>&) {}, true},
        {"other signature kind",
         [](std::vector<uint8_t>& d) {
             // Changing the signature's last character the same way in both places still leaves
             // the block valid.
             d[3] = 'A';
             d[d.size() - 5] = 'A';
         },
         true},
        {"trailing size beyond the block",
         [](std::vector<uint8_t>& d) { SetU32(d, d.size() - 4, uint32_t(d.size()) + 1); }, false},
        {"trailing size not at a signature",
         [](std::vector<uint8_t>& d) { SetU32(d, d.size() - 4, uint32_t(d.size()) - 2); }, false},
        {"trailing signature", [](std::vector<uint8_t>& d) { d[d.size() - 5] = 'A'; }, false},
        {"leading signature", [](std::vector<uint8_t>& d) { d[3] = '7'; }, false},
        {"shorter than 9 bytes", [](std::vector<uint8_t>& d) { d.resize(8); }, false},
        {"directory beyond the block",
         [](std::vector<uint8_t>& d) { SetU32(d, 4, uint32_t(d.size())); }, false},
        {"directories in a loop",
         [&](std::vector<uint8_t>& d) {
             // The first directory's next link leads to the second; pointing the second's link
             // back at the first makes a loop.
             const uint32_t second = U32At(d, directory(d) + 8);
             SetU32(d, second + 8, directory(d));
         },
         false},
        {"subsection beyond the block",
         [&](std::vector<uint8_t>& d) { SetU32(d, directory(d) + 16 + 8, uint32_t(d.size())); },
         false},
        {"the same bytes read again and again",
         [&](std::vector<uint8_t>& d) {
             // The first two entries get another type and both cover the whole block from offset
             // 0.
             for (uint32_t entry = directory(d) + 16; entry < directory(d) + 40; entry += 12) {
                 d[entry] = 0x99;
                 SetU32(d, entry + 4, 0);
                 SetU32(d, entry + 8, uint32_t(d.size()));
             }
         },
         false},
        {"symbol record beyond its subsection",
         [&](std::vector<uint8_t>& d) {
             // Skipping the leading word reaches the first record's length; 0xFFFF runs past the
             // subsection.
             const uint32_t record = symbols(d) + 4;
             d[record] = 0xFF;
             d[record + 1] = 0xFF;
         },
         false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        std::vector<uint8_t> data = TwoUnits();
        test.Damage(data);
        const TELTD32InfoScanner scanner(data);
        EXPECT_EQ(scanner.ValidData(), test.Valid);
        // A refused block answers nothing even for an offset an intact one places in Unit1.
        EXPECT_EQ(scanner.ModuleNameFromAddr(0x124), test.Valid ? "Unit1" : "");
    }
}

}  // namespace
}  // namespace zivovaduv
