/*
 * Tests named shared memory blocks: the name joins a prefix, the process id and an id in hex; a
 * create under a name already held maps the existing block with its stored size; and a recreate
 * gives later openers a new size while earlier holders keep theirs.
 */
#include "exception/base/utils/shared_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "exception/base/utils/strings.h"

namespace zivovaduv {
namespace {

TEST(SharedBlock, NameHoldsPrefixProcessAndId) {
    // Both the process id and the id are written as eight uppercase hex digits.
    EXPECT_EQ(SharedBlockName("MODULE", 0x1A2B),
              "MODULE" + IntToHex(static_cast<std::uint32_t>(getpid()), 8) + "00001A2B");
}

TEST(SharedBlock, SecondCreateMapsTheFirstWithItsStoredSize) {
    TSharedBlock first = CreateSharedBlock("TEST", 7, 16);
    ASSERT_TRUE(first);
    std::memcpy(first.Data(), "hello", 5);
    // The requested 4096 is ignored because the name is already held.
    TSharedBlock second = CreateSharedBlock("TEST", 7, 4096);
    EXPECT_EQ(second.Size(), 16u);
    EXPECT_EQ(std::memcmp(second.Data(), "hello", 5), 0);
    EXPECT_EQ(second.Data(), first.Data());
    FreeSharedBlock(first);
    FreeSharedBlock(second);
    // Freeing empties the handle, so it tests false.
    EXPECT_FALSE(second);

    // Once every holder freed it, the name starts afresh.
    TSharedBlock third = CreateSharedBlock("TEST", 7, 3);
    EXPECT_EQ(third.Size(), 3u);
    // A block made afresh starts zero-filled.
    EXPECT_EQ(third.Data()[0], 0);
    FreeSharedBlock(third);
}

TEST(SharedBlock, RecreateGivesNewOpenersTheNewSize) {
    TSharedBlock old = CreateSharedBlock("RESIZE", 1, 1);
    TSharedBlock grown = RecreateSharedBlock("RESIZE", 1, 100);
    TSharedBlock opened = CreateSharedBlock("RESIZE", 1, 1);
    EXPECT_EQ(opened.Size(), 100u);
    EXPECT_EQ(opened.Data(), grown.Data());
    // The first holder still sees its own one-byte mapping.
    EXPECT_EQ(old.Size(), 1u);
    for (TSharedBlock* block : {&old, &grown, &opened}) {
        FreeSharedBlock(*block);
    }
}

}  // namespace
}  // namespace zivovaduv
