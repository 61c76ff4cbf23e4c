#include "exception/capture/leaks/leak_steps.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/unit/zd_utils/scratch_home.h"

namespace zivovaduv {
namespace {

std::string LogText(const ScratchHome& home) {
    std::ifstream in(home.DataFolder() + "test_zd_leak_report.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A step of the leak analysis that fails is named in the internal-error log, and the analysis
// stops there; a step that works leaves nothing in the log.
TEST(LeakSteps, AFailingStepIsLoggedByItsNameAndStopsTheAnalysis) {
    ScratchHome home;
    int ran = 0;
    EXPECT_TRUE(RunLeakStep("PurgeInvalidLeaks", [&] { ++ran; }));
    EXPECT_EQ(LogText(home), "");
    EXPECT_FALSE(RunLeakStep("PurgeCallStacks", [&] {
        ++ran;
        throw std::runtime_error("stack unreadable");
    }));
    EXPECT_EQ(ran, 2);
    EXPECT_NE(LogText(home).find("Section   : Error in ELeaks \"PurgeCallStacks\": stack "
                                 "unreadable\r\n"),
              std::string::npos)
        << LogText(home);
}

}  // namespace
}  // namespace zivovaduv
