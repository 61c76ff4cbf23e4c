#include <dlfcn.h>

#include "exception/base/utils/shared_block.h"
#include "processing_fixture.h"

namespace zivovaduv::testing {
namespace {

TEST_F(ProcessingTest, ASecondModuleSharesTheProgramsBlockAndAnswersItsEvents) {
    void* module = dlopen(SECOND_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const auto block =
        reinterpret_cast<std::uint8_t* (*)(std::uint32_t)>(dlsym(module, "SecondModuleBlock"));
    const auto raise = reinterpret_cast<bool (*)()>(dlsym(module, "SecondModuleRaise"));
    const auto notifications =
        reinterpret_cast<int (*)()>(dlsym(module, "SecondModuleNotifications"));
    ASSERT_TRUE(block && raise && notifications);

    TSharedBlock own = CreateSharedBlock(kModuleBlockPrefix, 0x5ECD, 1);
    own.Data()[0] = 1;
    EXPECT_EQ(block(0x5ECD), own.Data());

    EXPECT_FALSE(raise());
    EXPECT_EQ(notifications(), 1);
    EXPECT_FALSE(recorder_.Has("Notify")) << "the event belongs to the module that raised";
    EXPECT_TRUE(recorder_.Has("Dialog"));
    FreeSharedBlock(own);
    dlclose(module);
}

}  // namespace
}  // namespace zivovaduv::testing
