/*
 * Runs each leak_child_ program under LEAK_CHILDREN_DIR through popen and rebuilds, from the lines
 * its recording dispatcher prints, the reports it was handed, then checks their class, message,
 * grouping and addresses. RunChild splits every line on '|'. A REPORT line with four fields opens
 * a new TReport, and each ITEM line with six fields is added to the latest one. Any other line, or
 * an ITEM before the first REPORT, is dropped. The tests compare the rebuilt reports with what
 * each child's allocations should give.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TItem {
    std::size_t Leak;
    std::string ClassName;
    std::size_t Size;
    std::size_t Count;
    bool InProgram;
};

struct TReport {
    std::string ExceptionClass;
    std::string Message;
    bool AddressInProgram = false;
    std::vector<TItem> Items;
};

struct TRun {
    int ExitStatus = -1;
    std::vector<TReport> Reports;
};

// Splits on '|' with getline, so a message holding '|' changes the field count and its line is
// dropped, and a trailing empty field never appears.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '|');) {
        fields.push_back(field);
    }
    return fields;
}

// Lines longer than the 4095 characters fgets reads at once arrive in pieces, which fail the field
// checks and are dropped.
TRun RunChild(const std::string& name) {
    const std::string command = std::string(LEAK_CHILDREN_DIR) + "/leak_child_" + name;
    TRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return run;
    }
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out) != nullptr) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 4 && f[0] == "REPORT") {
            run.Reports.push_back({f[1], f[2], f[3] == "1", {}});
        } else if (f.size() == 6 && f[0] == "ITEM" && !run.Reports.empty()) {
            run.Reports.back().Items.push_back(
                {std::stoul(f[1]), f[2], std::stoul(f[3]), std::stoul(f[4]), f[5] == "1"});
        }
    }
    const int status = pclose(out);
    // pclose gives a wait status; a child ended by a signal leaves ExitStatus at -1.
    run.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Blocks grouped into one leak share a number, so the set's size counts leaks, not items.
std::set<std::size_t> LeakNumbers(const TReport& report) {
    std::set<std::size_t> numbers;
    for (const TItem& item : report.Items) {
        numbers.insert(item.Leak);
    }
    return numbers;
}

TEST(TLeakCatcherTest, ThreeBlocksFromOneLineAreOneGroupedLeak) {
    const TRun run = RunChild("three_blocks");
    EXPECT_EQ(run.ExitStatus, 0);
    ASSERT_EQ(run.Reports.size(), 1u);
    const TReport& report = run.Reports[0];
    EXPECT_EQ(report.ExceptionClass, "EMemoryLeak");
    // Three blocks of 32 give 96 as one leak, numbered 0; the fourth block was freed and is not
    // counted.
    EXPECT_EQ(report.Message, "Memory Leak: Total size=96 - Count=3");
    EXPECT_EQ(LeakNumbers(report), std::set<std::size_t>{0});
    ASSERT_FALSE(report.Items.empty());
    EXPECT_EQ(report.Items[0].ClassName, "Data");
    EXPECT_EQ(report.Items[0].Size, 96u);
    EXPECT_EQ(report.Items[0].Count, 3u);
    // The leak's stack begins in the program's own code, at the allocating line.
    EXPECT_TRUE(report.Items[0].InProgram);
    EXPECT_TRUE(report.AddressInProgram);
}

// The chain of frame pointers is read only inside the thread's stack, whatever a caller
// without frame pointers left in the register.
TEST(TLeakCatcherTest, AnAllocationFromCodeWithoutFramePointersIsCaughtSafely) {
    const TRun run = RunChild("no_frame_pointer");
    EXPECT_EQ(run.ExitStatus, 0);
    ASSERT_EQ(run.Reports.size(), 1u);
    EXPECT_EQ(run.Reports[0].Message, "Memory Leak: Total size=24 - Count=1");
    ASSERT_FALSE(run.Reports[0].Items.empty());
    EXPECT_TRUE(run.Reports[0].Items[0].InProgram);
}

TEST(TLeakCatcherTest, BadFreesAreReportedWhereTheyHappen) {
    struct TCase {
        const char* Child;
        const char* ExceptionClass;
        const char* Message;
    };
    const TCase cases[] = {
        {"overrun", "EMemoryOverrun", "Memory Overrun leak."},
        {"double_free", "EMultiFree", "Multi Free memory leak."},
    };
    for (const TCase& c : cases) {
        const TRun run = RunChild(c.Child);
        EXPECT_EQ(run.ExitStatus, 0) << c.Child;
        ASSERT_EQ(run.Reports.size(), 1u) << c.Child;
        EXPECT_EQ(run.Reports[0].ExceptionClass, c.ExceptionClass);
        EXPECT_EQ(run.Reports[0].Message, c.Message);
        EXPECT_TRUE(run.Reports[0].AddressInProgram) << c.Child;
    }
}

// The end-of-run walk over the allocated blocks stops at a block whose header the program
// overwrote, reports that once as a memory overrun, and the program ends as it would.
TEST(TLeakCatcherTest, AnOverwrittenBlockHeaderEndsTheWalkWithOneReport) {
    const TRun run = RunChild("overwritten_header");
    EXPECT_EQ(run.ExitStatus, 0);
    ASSERT_EQ(run.Reports.size(), 1u);
    EXPECT_EQ(run.Reports[0].ExceptionClass, "EMemoryOverrun");
    EXPECT_EQ(run.Reports[0].Message, "Memory Overrun leak.");
}

TEST(TLeakCatcherTest, ALeakedObjectIsNamedByItsClassAndHoldsWhatItAllocated) {
    const TRun run = RunChild("object_owns");
    ASSERT_EQ(run.Reports.size(), 1u);
    const TReport& report = run.Reports[0];
    EXPECT_EQ(LeakNumbers(report), std::set<std::size_t>{0});
    ASSERT_FALSE(report.Items.empty());
    EXPECT_EQ(report.Items[0].ClassName, "TLeakyForm");
    // 16 bytes for the object, a vtable pointer and caption_, plus its 100-byte caption, counted
    // as one leak.
    EXPECT_EQ(report.Items[0].Size, 16u + 100u);
    EXPECT_EQ(report.Message, "Memory Leak: Total size=116 - Count=1");
}

TEST(TLeakCatcherTest, LeaksPastTheListedOnesStillCountInTheTotals) {
    const TRun run = RunChild("many");
    ASSERT_EQ(run.Reports.size(), 1u);
    // 1100 leaks, but only 1024 leak numbers are listed; the total still sums every size, 1 + 2 +
    // ... + 1100 = 1100 × 1101 / 2 = 605550.
    EXPECT_EQ(LeakNumbers(run.Reports[0]).size(), 1024u);
    EXPECT_EQ(run.Reports[0].Message, "Memory Leak: Total size=605550 - Count=1100");
}

TEST(TLeakCatcherTest, AMinimalQtProgramHasNoLeaks) {
    const TRun run = RunChild("qt_minimal");
    EXPECT_EQ(run.ExitStatus, 0);
    for (const TReport& report : run.Reports) {
        // Each report from qt_minimal is a failure, shown with its first item's class.
        ADD_FAILURE() << report.ExceptionClass << ": " << report.Message << " first item "
                      << (report.Items.empty() ? "" : report.Items[0].ClassName);
    }
    // The same program with its window never freed: the window is the one leak.
    const TRun leaky = RunChild("qt_leaky");
    ASSERT_EQ(leaky.Reports.size(), 1u);
    ASSERT_FALSE(leaky.Reports[0].Items.empty());
    EXPECT_EQ(leaky.Reports[0].Items[0].ClassName, "QLabel");
    // Leak 0 alone: everything the label allocated groups under the label.
    EXPECT_EQ(LeakNumbers(leaky.Reports[0]), std::set<std::size_t>{0});
}

}  // namespace
