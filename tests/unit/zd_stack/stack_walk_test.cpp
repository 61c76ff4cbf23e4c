// Live walks of this test program's own stack, resolved through its stored debug data.
#include "exception/capture/stack/stack_walker.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace zivovaduv {
namespace stackfixture {

__attribute__((noinline)) std::unique_ptr<TZivovaDuvStackList> CaptureHere(
    std::size_t maxCount = 0) {
    const auto bounds = CurrentThreadStackBounds();
    TStackWalk walk;
    walk.StackPointer = __builtin_frame_address(0);
    walk.StackTop = reinterpret_cast<const void*>(bounds->High);
    walk.ThreadID = static_cast<std::uint32_t>(gettid());
    walk.MaxCount = maxCount;
    return GetCallStack(walk);
}

__attribute__((noinline)) std::unique_ptr<TZivovaDuvStackList> Inner() {
    return CaptureHere();
}
__attribute__((noinline)) std::unique_ptr<TZivovaDuvStackList> Middle() {
    return Inner();
}
__attribute__((noinline)) std::unique_ptr<TZivovaDuvStackList> Outer() {
    return Middle();
}

__attribute__((noinline)) int Recurse(int depth, std::unique_ptr<TZivovaDuvStackList>& out,
                                      std::size_t maxCount) {
    if (depth == 0) {
        out = CaptureHere(maxCount);
        return 0;
    }
    return Recurse(depth - 1, out, maxCount) + 1;
}

// The walk reads the raw words of the stack, and what deeper calls made earlier (an
// allocator tracing its callers, say) left in the frames' padding would read as calls too:
// the stack below is wiped first.
__attribute__((noinline)) void WipeStackBelow() {
    volatile unsigned char area[256 * 1024];
    for (std::size_t i = 0; i < sizeof area; ++i) {
        area[i] = 0;
    }
}

__attribute__((noinline)) std::uintptr_t ReturnAddressOfThisCall() {
    return reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
}

}  // namespace stackfixture

namespace {

// Index of the first item of the routine at or after From; -1 when none.
int IndexOf(const TZivovaDuvStackList& list, const std::string& routine, std::size_t from = 0) {
    for (std::size_t i = from; i < list.Count(); ++i) {
        const TZivovaDuvAddressInfo& item = list.GetItem(i);
        if (HasDebugInfo(item) && item.ProcName.rfind(routine + "(", 0) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CountOf(const TZivovaDuvStackList& list, const std::string& routine) {
    int count = 0;
    for (int at = IndexOf(list, routine); at >= 0; at = IndexOf(list, routine, at + 1)) {
        ++count;
    }
    return count;
}

TEST(StackWalk, ListsTheLiveCallChainInOrderWithSourceLines) {
    const auto list = stackfixture::Outer();
    const int inner = IndexOf(*list, "Inner");
    const int middle = IndexOf(*list, "Middle");
    const int outer = IndexOf(*list, "Outer");
    ASSERT_GE(inner, 0);
    EXPECT_LT(inner, middle);
    EXPECT_LT(middle, outer);
    const TZivovaDuvAddressInfo& item = list->GetItem(static_cast<std::size_t>(middle));
    EXPECT_EQ(item.Kind, kAddressLine);
    EXPECT_EQ(item.UnitName, "stack_walk_test.cpp");
    EXPECT_EQ(item.ClassName, "zivovaduv::stackfixture");
    EXPECT_GT(item.Line, 0u);
    EXPECT_EQ(item.Module->ModuleType, kModuleTypeProgram);
    EXPECT_EQ(item.ThreadID, static_cast<std::uint32_t>(gettid()));
    EXPECT_EQ(list->GetItem(0).Flag2, 1);
}

// The walk cleans up what it found: a routine found again and again (a recursion, or stale
// copies of its return address) is listed once, and nothing without debug information stays.
TEST(StackWalk, ARecursiveRoutineIsListedOnce) {
    std::unique_ptr<TZivovaDuvStackList> list;
    stackfixture::WipeStackBelow();
    stackfixture::Recurse(5, list, 0);
    EXPECT_EQ(CountOf(*list, "Recurse"), 1);
    for (std::size_t i = 0; i < list->Count(); ++i) {
        EXPECT_TRUE(HasDebugInfo(list->GetItem(i)) || list->GetItem(i).Kind == kAddressUnknown);
    }
}

// Stale words that read as calls into code without debug information count towards the
// largest count and are dropped afterwards: only the recursion's own frames are to be seen.
TEST(StackWalk, LargestCountLimitsTheList) {
    std::unique_ptr<TZivovaDuvStackList> list;
    stackfixture::WipeStackBelow();
    stackfixture::Recurse(40, list, 20);
    EXPECT_EQ(list->Count(), 20u);
}

// A data word that equals a return address counts as a call, and a page that cannot be
// read ends the scan without a fault.
TEST(StackWalk, ScanIsConservativeAndStopsAtAnUnreadablePage) {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    auto* memory = static_cast<std::uint8_t*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(memory, MAP_FAILED);
    ASSERT_EQ(mprotect(memory + page, page, PROT_NONE), 0);
    const std::uintptr_t returnAddress = stackfixture::ReturnAddressOfThisCall();
    std::memcpy(memory + page - 64, &returnAddress, sizeof returnAddress);
    std::memcpy(memory + 128, &returnAddress, sizeof returnAddress);

    TStackWalk walk;
    walk.StackPointer = memory;
    walk.StackTop = memory + 2 * page;
    TZivovaDuvStackList list;
    GetStackList(list, walk);
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.GetItem(0).ProcName, "TestBody");
    EXPECT_EQ(list.GetItem(0).Flag1, 0);
    munmap(memory, 2 * page);
}

TEST(StackWalk, StartAddressComesFirstAsRaisedHere) {
    TStackWalk walk;
    walk.StartAddress = stackfixture::ReturnAddressOfThisCall();
    walk.AddStartAddress = true;
    walk.StackPointer = &walk;
    walk.StackTop = &walk;
    TZivovaDuvStackList list;
    GetStackList(list, walk);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(list.GetItem(0).Flag1, 1);
    EXPECT_EQ(list.GetItem(0).Flag2, 1);
    EXPECT_EQ(list.GetItem(0).ProcName, "TestBody");
}

TEST(StackWalk, WalkFlagsFollowTheStackOptions) {
    EXPECT_EQ(WalkFlagsFromStackOptions(0), 16);
    EXPECT_EQ(WalkFlagsFromStackOptions(1), 20);
    EXPECT_EQ(WalkFlagsFromStackOptions(2), 24);
    EXPECT_EQ(WalkFlagsFromStackOptions(15), 28);
}

}  // namespace
}  // namespace zivovaduv
