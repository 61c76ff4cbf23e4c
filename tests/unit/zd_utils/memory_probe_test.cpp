/*
 * Tests the memory probes against two anonymous pages, the second made inaccessible, so every
 * probe can be checked right at a page edge and on addresses that are not mapped at all. The block
 * test, the object test and the safe copy must answer false for unreadable memory rather than
 * fault. The emergency reserve is counted with the support helper to show it maps one block
 * however often it is reserved.
 */
#include "exception/base/utils/memory_probe.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "exception/base/errors.h"
#include "tests/support/file_text.h"

namespace zivovaduv {
namespace {

// Two pages: the first readable, the second without access.
class GuardedPages : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both pages are sized from the system page size, so the edge tests hold on any page size.
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        base_ = static_cast<char*>(
            mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(base_, MAP_FAILED);
        // Only the second page loses access; the first stays readable and writable.
        mprotect(base_ + page_, page_, PROT_NONE);
    }
    void TearDown() override { munmap(base_, 2 * page_); }

    std::size_t page_ = 0;
    char* base_ = nullptr;
};

TEST_F(GuardedPages, BlockTestSeesEveryUnreadableByte) {
    EXPECT_TRUE(IsValidBlockAddr(base_, page_));
    EXPECT_TRUE(IsValidBlockAddr(base_ + page_ - 4, 4));
    // One byte past the readable page is enough to fail the whole block.
    EXPECT_FALSE(IsValidBlockAddr(base_ + page_ - 4, 5));
    EXPECT_FALSE(IsValidBlockAddr(base_ + page_, 1));
    EXPECT_FALSE(IsValidBlockAddr(nullptr, 4));
    EXPECT_FALSE(IsValidBlockAddr(reinterpret_cast<void*>(16), 4));
    // A range that would wrap past the top of the address space is refused.
    EXPECT_FALSE(IsValidBlockAddr(reinterpret_cast<void*>(~std::uintptr_t{0} - 2), 8));
}

TEST_F(GuardedPages, ObjectTestRejectsWhatIsNoObject) {
    EXPECT_FALSE(IsValidObject(nullptr));
    EXPECT_FALSE(IsValidObject(base_ + page_));
    // Zeroed memory: the table pointer is null.
    EXPECT_FALSE(IsValidObject(base_));
    // A table pointer into the inaccessible page.
    *reinterpret_cast<char**>(base_) = base_ + page_ + 64;
    EXPECT_FALSE(IsValidObject(base_));
    // A readable "table" whose type slot points at garbage.
    *reinterpret_cast<char**>(base_) = base_ + 64;
    *reinterpret_cast<char**>(base_ + 56) = base_ + page_;
    // The type slot is the word just before the table, 56 = 64 - 8, and it points into the
    // inaccessible page.
    EXPECT_FALSE(IsValidObject(base_));
}

TEST(IsValidObject, AcceptsALivePolymorphicObject) {
    const EAbort abort("stop");
    EXPECT_TRUE(IsValidObject(&abort));
}

TEST(SafeRead, CopiesOnlyReadableBytes) {
    const char source[] = "abc";
    char target[4] = {};
    EXPECT_TRUE(SafeRead(source, target, sizeof source));
    EXPECT_STREQ(target, "abc");
    EXPECT_FALSE(SafeRead(reinterpret_cast<void*>(8), target, 1));
}
TEST(EmergencyMemory, ReservesOneInaccessibleBlockUntilReleased) {
    const int before = velkoran::test::EmergencyMappings();
    EXPECT_TRUE(ReserveEmergencyMemory());
    // A second reserve succeeds without mapping again, and both releases together bring the count
    // back.
    EXPECT_TRUE(ReserveEmergencyMemory());
    EXPECT_EQ(velkoran::test::EmergencyMappings(), before + 1);
    ReleaseEmergencyMemory();
    ReleaseEmergencyMemory();
    EXPECT_EQ(velkoran::test::EmergencyMappings(), before);
}

}  // namespace
}  // namespace zivovaduv
