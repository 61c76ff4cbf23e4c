/*
 * Checks the small text helpers used for module and process records: sizes in kilobytes, version
 * masks, priority class names, folder extraction, a placeholder for unknown numbers, and the
 * version taken from a shared object's file name. Each test runs a table of inputs against the
 * expected text and streams the failing input into the assertion message.
 */
#include "exception/capture/modules/module_texts.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace zivovaduv {
namespace {

TEST(ModuleTexts, SizeToKbTextRoundsHalvesToEven) {
    // Sizes are divided by 1024 with halves going to the even number: 512 is 0.5 and gives 0, 1536
    // is 1.5 and gives 2, 2560 is 2.5 and gives 2, and 2561 passes the half and gives 3; zero
    // gives an empty text rather than "0 Kb".
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, ""},        {1, "0 Kb"},    {511, "0 Kb"},  {512, "0 Kb"},
        {513, "1 Kb"},  {1024, "1 Kb"}, {1536, "2 Kb"}, {2560, "2 Kb"},
        {2561, "3 Kb"}, {3072, "3 Kb"}, {3584, "4 Kb"}, {1048576, "1024 Kb"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(SizeToKbText(bytes), text) << bytes;
    }
}

TEST(ModuleTexts, VersionToMaskKeepsTwoParts) {
    // Only the first two parts are kept, and ".x" is added whenever a third part exists, even an
    // empty one as in "1.2."; two parts or fewer come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3.4", "1.2.x"}, {"6.4.2", "6.4.x"}, {"1.2.", "1.2.x"},
        {"1.2", "1.2"},       {"12", "12"},       {"", ""},
    };
    for (const auto& [version, mask] : cases) {
        EXPECT_EQ(VersionToMask(version), mask) << version;
    }
}

TEST(ModuleTexts, PriorityClassesByValueAndByNice) {
    // Values outside the six known classes, such as 0 or 33, give an empty text.
    const std::pair<std::uint32_t, const char*> texts[] = {
        {64, "Low"},   {16384, "Below-Normal"}, {32, "Normal"}, {32768, "Above-Normal"},
        {128, "High"}, {256, "Real-Time"},      {0, ""},        {33, ""},
    };
    for (const auto& [value, text] : texts) {
        EXPECT_EQ(PriorityClassToText(value), text) << value;
    }
    // Under the ordinary policies the nice value picks the class: 10 and above is Low, 1 to 9
    // Below-Normal, 0 Normal, -1 to -9 Above-Normal, and -10 and below High; both real-time
    // policies give Real-Time whatever the nice value.
    const std::tuple<int, int, const char*> nices[] = {
        {SCHED_OTHER, 19, "Low"},          {SCHED_OTHER, 10, "Low"},
        {SCHED_OTHER, 9, "Below-Normal"},  {SCHED_OTHER, 1, "Below-Normal"},
        {SCHED_OTHER, 0, "Normal"},        {SCHED_BATCH, 0, "Normal"},
        {SCHED_OTHER, -1, "Above-Normal"}, {SCHED_OTHER, -9, "Above-Normal"},
        {SCHED_OTHER, -10, "High"},        {SCHED_OTHER, -20, "High"},
        {SCHED_FIFO, 0, "Real-Time"},      {SCHED_RR, 5, "Real-Time"},
    };
    for (const auto& [policy, nice, text] : nices) {
        EXPECT_EQ(PriorityClassToText(PriorityClassFromNice(policy, nice)), text)
            << policy << " " << nice;
    }
}

TEST(ModuleTexts, ExtractFolderAndUnknownNumbers) {
    const std::pair<const char*, const char*> folders[] = {
        {"/usr/lib/libc.so.6", "/usr/lib"},
        {"/velkoran", "/"},
        {"velkoran", ""},
        {"/opt/app/", "/opt/app"},
    };
    for (const auto& [file, folder] : folders) {
        EXPECT_EQ(ExtractFolder(file), folder) << file;
    }
    EXPECT_EQ(IntToStrOrUnknown(0), "??");
    EXPECT_EQ(IntToStrOrUnknown(42), "42");
}

TEST(ModuleTexts, VersionComesFromTheSharedObjectsName) {
    std::string description = "x";
    std::string version;
    // The file does not exist, so the version can only come from the name, as the parts after
    // ".so."; the description is cleared rather than left as "x".
    GetFileVersionInfoText("/nonexistent/libfoo.so.6.4.2", description, version);
    EXPECT_EQ(version, "6.4.2");
    EXPECT_EQ(description, "");
    GetFileVersionInfoText("/nonexistent/velkoran", description, version);
    EXPECT_EQ(version, "");
}

}  // namespace
}  // namespace zivovaduv
