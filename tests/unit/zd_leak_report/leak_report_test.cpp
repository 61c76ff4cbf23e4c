/*
 * Checks the leak tooling on leaks built by Leak: GroupLeaks under each mix of its grouping and
 * folding options, BuildLeakReport given more leaks than it lists, and the message texts that
 * SetLeakTexts takes from module options. Summary flattens the results into "class size xcount"
 * lines, so that a whole result is compared at once. SameRoutine is the routine test handed to
 * GroupLeaks, which ties a block to the object it was made under.
 */
#include "exception/capture/leaks/leak_report.h"

#include <gtest/gtest.h>

#include "exception/capture/leaks/leak_catcher.h"

namespace zivovaduv {
namespace {

// Code addresses of a made-up program: routines start at multiples of 0x100.
bool SameRoutine(std::uintptr_t a, std::uintptr_t b) {
    // Subtracting 1 puts an address that sits on a boundary with the routine before it: 0x1100
    // gives 0x10FF / 0x100 = 0x10, the same routine as 0x1010.
    return (a - 1) / 0x100 == (b - 1) / 0x100;
}

TLeak Leak(std::string className, std::size_t size, std::uint64_t sequence,
           std::vector<std::uintptr_t> stack) {
    TLeak leak;
    leak.ClassName = std::move(className);
    leak.IsObject = leak.ClassName != "Data";
    leak.Size = size;
    leak.Sequence = sequence;
    leak.Stack = std::move(stack);
    return leak;
}

std::vector<std::string> Summary(const std::vector<TLeak>& leaks) {
    std::vector<std::string> lines;
    for (const TLeak& leak : leaks) {
        lines.push_back(leak.ClassName + " " + std::to_string(leak.Size) + " x" +
                        std::to_string(leak.Count));
    }
    return lines;
}

TEST(TGroupLeaksTest, GroupsAndFoldsAsTheOptionsSay) {
    const std::vector<TLeak> leaks = {
        // An object made at 0x1010 from 0x2020; while it was made, routine 0x1000 allocated
        // a buffer through 0x5050.
        Leak("TForm1", 48, 1, {0x1010, 0x2020}),
        Leak("Data", 100, 2, {0x5050, 0x1030, 0x2020}),
        // Three equal blocks from one call, one of another size from the same call.
        Leak("Data", 32, 3, {0x3030, 0x2040}),
        Leak("Data", 32, 4, {0x3030, 0x2040}),
        Leak("Data", 32, 5, {0x3030, 0x2040}),
        Leak("Data", 16, 6, {0x3030, 0x2040}),
        // Made by the same routine before the object existed: not the object's.
        Leak("Data", 8, 0, {0x5050, 0x1030, 0x2020}),
    };
    struct TCase {
        std::uint8_t Options;
        std::vector<std::string> Expected;
    };
    // Results come in Sequence order, so the 8-byte block with sequence 0 comes first under every
    // option. Folding adds the 100-byte block to TForm1 (48 + 100 = 148), because its frame 0x1030
    // shares routine 0x1000 with the object's 0x1010 and its sequence 2 follows the object's 1.
    // Grouping sums the three 32-byte blocks that share one stack into "96 x3".
    const TCase cases[] = {
        {0,
         {"Data 8 x1", "TForm1 48 x1", "Data 100 x1", "Data 32 x1", "Data 32 x1", "Data 32 x1",
          "Data 16 x1"}},
        {kLeakGroupEqual, {"Data 8 x1", "TForm1 48 x1", "Data 100 x1", "Data 96 x3", "Data 16 x1"}},
        {kLeakFoldOwnedBlocks,
         {"Data 8 x1", "TForm1 148 x1", "Data 32 x1", "Data 32 x1", "Data 32 x1", "Data 16 x1"}},
        {kLeakGroupEqual | kLeakFoldOwnedBlocks,
         {"Data 8 x1", "TForm1 148 x1", "Data 96 x3", "Data 16 x1"}},
    };
    for (const TCase& c : cases) {
        // The options byte is printed as an int, so a failure names its case by number rather than
        // as a character.
        EXPECT_EQ(Summary(GroupLeaks(leaks, c.Options, SameRoutine)), c.Expected) << int(c.Options);
    }
}

TEST(TLeakReportTest, ListsTheFirstLeaksAndCountsThemAll) {
    std::vector<TLeak> leaks;
    for (std::size_t i = 0; i < kMaxListedLeaks + 2; ++i) {
        leaks.push_back(Leak("Data", 10, i, {0x3000 + i, 0x2000}));
    }
    leaks[0].ClassName = std::string(70, 'T');
    const TCapturedReport report = BuildLeakReport(leaks, 42);
    EXPECT_EQ(report.ExceptionClass, "EMemoryLeak");
    EXPECT_EQ(report.ThreadId, 42);
    // With kMaxListedLeaks + 2 leaks of 10 bytes, the count 1026 means kMaxListedLeaks is 1024,
    // and the total of 10260 covers every leak, not only the listed ones.
    EXPECT_EQ(report.Message, "Memory Leak: Total size=10260 - Count=1026");
    // Each listed leak adds its two frames, and the first frame of the first leak becomes the
    // report address.
    ASSERT_EQ(report.PreparedStack.size(), 2 * kMaxListedLeaks);
    EXPECT_EQ(report.Address, 0x3000u);
    // The 70-character class name is cut to 64.
    EXPECT_EQ(report.PreparedStack[0].ClassName, std::string(64, 'T'));
    EXPECT_EQ(report.PreparedStack.back().Leak, kMaxListedLeaks - 1);
}

TEST(TLeakReportTest, TakesTheTextsOfTheOptions) {
    TZivovaDuvModuleOptions options("/opt/velkoran/velkoran", false);
    options.SetText(105, "Vazamento");
    options.SetText(108, "Tamanho");
    options.SetText(109, "Quantidade");
    SetLeakTexts(options);
    EXPECT_EQ(LeakMessage(96, 3), "Vazamento: Tamanho=96 - Quantidade=3");
    // SetLeakTexts keeps its texts for later LeakMessage calls, so fresh options put the defaults
    // back.
    SetLeakTexts(TZivovaDuvModuleOptions("/opt/velkoran/velkoran", false));
    EXPECT_EQ(LeakMessage(96, 3), "Memory Leak: Total size=96 - Count=3");
}

}  // namespace
}  // namespace zivovaduv
