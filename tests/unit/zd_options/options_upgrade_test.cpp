/*
 * Checks that an options image saved by an older version is read into today's layout. Fields the
 * old layout lacks get values it supplies, and texts it lacks keep their defaults. Merged or moved
 * values end up in their own fields. The freeze time-out is converted and missing visibility bits
 * are inserted switched on. OldImage writes the old layout byte by byte with ImageBuilder, and
 * each test passes LoadFromStream a version number that decides how those bytes are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "image_builder.h"

namespace zivovaduv {
namespace {

// An image as data before version 6000 stored it: ThreadOptions and DialogOptions in one
// byte, no Reserved3, Reserved1 or DialogType, the frozen-program text after the
// time-out, filters as class name and message only, and 146 texts without the classic
// dialog's.
std::vector<std::uint8_t> OldImage(std::int32_t freezeTimeout,
                                   const std::vector<std::uint8_t>& showOptions) {
    ImageBuilder image;
    image.u8(1).u8(0).u8(0x3F).u8(1).u8(0).u8(3).u8(1);
    // The frozen-program text stored here is not kept as a field of its own: the first test finds
    // it again as customised text 156.
    image.i32(freezeTimeout).str("Frozen!");
    image.str("from@x").str("smtp.x").u16(587).str("user").str("pw").u8(1);
    image.i32(50).i32(4).str("to@x").str("subject").u8(2);
    // The caller decides how many visibility bytes are stored: four for versions below 500 and
    // five from 500 on, as the time-out test chooses them.
    for (std::uint8_t byte : showOptions) {
        image.u8(byte);
    }
    image.str("/var/log/").u8(1);
    image.str("http://x").str("wpw").str("wuser").i32(8081).str("a.txt");
    // The first test expects AttachOptions back as 0x3FF without kAttachNamesWithComputer, and
    // DialogOptions as 0xC7.
    image.u16(0x3FF).u8(0xC7).i32(9).str("http://support").str("<html/>");
    image.u8(3).u8(0xFF).u8(1).i32(20).i32(5);
    image.str("proxy").str("puser").str("ppw").u16(3128);
    image.str("bu").str("bp").str("ba").str("bproj").str("bcat").str("bid").str("zip");
    // The count comes first, then two filters with class name and message only. The loader fills
    // in the remaining filter fields, and the first test checks what they become.
    image.i32(2).str("EDatabaseError").str("Database down").str("EAbort").str("");
    image.str("message");
    // Writes 146 texts: indices 0 to 25, 37 to 155 and 157. The 11 texts from 26 to 36 and text
    // 156 are left out, because the old layout had no place for them.
    for (int index = 0; index < 158; ++index) {
        if ((index < 26 || index > 36) && index != 156) {
            image.str("old " + std::to_string(index));
        }
    }
    image.str("Portuguese");
    return image.bytes();
}

TEST(OptionsUpgrade, DataBefore6000KeepsWhatItLacksAndMovesWhatChanged) {
    const std::vector<std::uint8_t> image = OldImage(45, {0, 0, 0, 0, 0});
    TZivovaDuvModuleOptions options("", false);
    // LoadFromStream returns how many bytes it consumed, so this proves that version 5999 reads
    // the whole image and nothing is left over or missing.
    EXPECT_EQ(options.LoadFromStream(image, 5999), image.size());

    EXPECT_EQ(options.FreezeTimeout(), 45);
    EXPECT_EQ(options.DetailsStartPage(), 5);
    EXPECT_EQ(options.ThreadOptions(), 0xFF);
    EXPECT_EQ(options.StackOptions(), 3 | kStackUpgradedData);
    EXPECT_EQ(options.DialogOptions(), 0xC7);
    EXPECT_EQ(options.AttachOptions(), 0x3FF & ~kAttachNamesWithComputer);
    // The old image has no bytes for Reserved3, Reserved1 or DialogType, so these are the values
    // the loader supplies for them.
    EXPECT_EQ(options.Reserved3(), 30);
    EXPECT_EQ(options.Reserved1(), 1);
    EXPECT_EQ(options.DialogType(), 2);
    EXPECT_EQ(options.TooManyErrorsAction(), 1);
    EXPECT_EQ(options.TooManyErrorsCount(), 20);
    EXPECT_EQ(options.ProxyPort(), 3128);
    EXPECT_EQ(options.ZipPassword(), "zip");
    EXPECT_EQ(options.Language(), "Portuguese");

    ASSERT_EQ(options.ExceptionsFilters().Count(), 2u);
    EXPECT_EQ(options.ExceptionsFilters()[0],
              (TZivovaDuvExceptionFilter{true, "EDatabaseError", "Database down", 2, 2, 0, 0}));
    EXPECT_EQ(options.ExceptionsFilters()[1],
              (TZivovaDuvExceptionFilter{true, "EAbort", "", 2, 0, 0, 0}));

    EXPECT_EQ(options.Text(0), "old 0");
    EXPECT_EQ(options.Text(25), "old 25");
    // Texts 26 to 36 were never stored, so they stay at their defaults.
    EXPECT_EQ(options.Text(26), DefaultCustomizedTexts()[26]);
    EXPECT_EQ(options.Text(36), DefaultCustomizedTexts()[36]);
    EXPECT_EQ(options.Text(37), "old 37");
    EXPECT_EQ(options.Text(155), "old 155");
    // The frozen-program text, stored after the time-out, lands in text 156.
    EXPECT_EQ(options.Text(156), "Frozen!");
    EXPECT_EQ(options.Text(157), "old 157");
}

// Images before version 422 hold the time-out in milliseconds, which are divided down to seconds
// with truncation: 60000 gives 60 and 1500 gives 1. From 422 on the stored number is taken as it
// is.
TEST(OptionsUpgrade, FreezeTimeOutWasInMillisecondsBefore422) {
    const struct {
        std::uint16_t version;
        std::int32_t stored;
        std::int32_t loaded;
    } cases[] = {{421, 60000, 60}, {421, 1500, 1}, {422, 60, 60}, {5999, 60, 60}};
    for (const auto& c : cases) {
        TZivovaDuvModuleOptions options("", false);
        const std::vector<std::uint8_t> show(c.version < 500 ? 4 : 5, 0);
        options.LoadFromStream(OldImage(c.stored, show), c.version);
        EXPECT_EQ(options.FreezeTimeout(), c.loaded) << c.version;
    }
}

// Spells out the 48 visibility bits with the lowest bit of byte 0 first, so character i is bit i %
// 8 of byte i / 8.
std::string Bits(const TZivovaDuvShowOptions& set) {
    std::string bits;
    for (int i = 0; i < 48; ++i) {
        bits += (set[i / 8] >> (i % 8)) & 1 ? '1' : '0';
    }
    return bits;
}

TEST(OptionsUpgrade, MissingVisibilityBitsAreInsertedSwitchedOn) {
    // Stored bits: the first field and the last stored one on.
    TZivovaDuvModuleOptions fiveBytes("", false);
    fiveBytes.LoadFromStream(OldImage(60, {0x01, 0, 0, 0, 0x80}), 500);
    // The 40 stored bits come back as follows: stored bits 0 to 11, then four inserted ones, then
    // stored bits 12 to 38, then stored bit 39, then four more inserted ones. That is 12 + 4 + 27
    // + 1 + 4 = 48.
    EXPECT_EQ(Bits(fiveBytes.ShowOptions()),
              "100000000000"
              "1111"
              "000000000000000000000000000"
              "1"
              "1111");

    TZivovaDuvModuleOptions fourBytes("", false);
    std::vector<std::uint8_t> image = OldImage(60, {0x01, 0, 0, 0x80});
    fourBytes.LoadFromStream(image, 499);
    // Only 32 bits are stored here. They come back as stored bits 0 to 11, four inserted ones,
    // stored bits 12 to 30, stored bit 31, and then 12 inserted ones. That is 12 + 4 + 19 + 1 + 12
    // = 48.
    EXPECT_EQ(Bits(fourBytes.ShowOptions()),
              "100000000000"
              "1111"
              "0000000000000000000"
              "1"
              "111111111111");
}

}  // namespace
}  // namespace zivovaduv
