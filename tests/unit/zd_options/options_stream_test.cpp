/*
 * Tests the binary options image that SaveToStream writes and LoadFromStream reads. The tests
 * cover the exact byte layout of the defaults and of filter records, a full round trip, the
 * dropped closing line break, and that a load consumes only its own bytes. They also check that
 * short or inconsistent images raise EReadError and leave the target unchanged. Expected bytes are
 * built with ImageBuilder, and some tests patch a saved image at offsets computed from the layout.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "exception/base/errors.h"
#include "exception/base/options/module_options.h"
#include "image_builder.h"
#include "options_fixture.h"

namespace zivovaduv {
namespace {

using testing::ExpectSameSettings;
using testing::SetEverything;

std::vector<std::uint8_t> Save(const TZivovaDuvModuleOptions& options) {
    std::vector<std::uint8_t> image;
    options.SaveToStream(image);
    return image;
}

TEST(OptionsStream, DefaultImageFollowsTheFieldOrder) {
    ImageBuilder expected;
    expected.u8(0).u8(1).u8(48).u8(0).u8(1).u8(0).u8(0);
    expected.i32(60).str("zivovaduv@localhost").str("").u16(25).str("").str("").u8(2);
    // The i32 of 32 here is ErrorsNumber, the value the zero-to-one test patches.
    expected.i32(32).i32(3).str("").str("").u8(0).raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    expected.str("").u8(0);
    expected.str("").str("").str("").i32(0).str("").u16(81).u16(399).i32(0).str("");
    expected.str(DefaultHTMLLayout());
    expected.u8(15).u16(88).u8(30).u8(2).i32(10).i32(1).u8(1).u8(2);
    expected.strs(3, "").u16(8080).strs(7, "");
    // The zero filter count, which in the default image comes just before the e-mail message, the
    // texts and the language.
    expected.i32(0);
    expected.str("");
    for (std::string_view text : DefaultCustomizedTexts()) {
        expected.str(text);
    }
    expected.str("English");

    const TZivovaDuvModuleOptions options("", false);
    EXPECT_EQ(Save(options), expected.bytes());
}

// The defaults have no filters, so the record layout is checked on its own: the count, then
// per filter the active flag, class name, message and the four type bytes, before the
// e-mail message, the texts and the language.
TEST(OptionsStream, FilterRecordsFollowTheFieldOrder) {
    TZivovaDuvModuleOptions options("", false);
    options.ExceptionsFilters().Add({true, "EDatabaseError", "Database down", 1, 4, 2, 3});
    options.ExceptionsFilters().Add({false, "EAbort", "", 2, 0, 1, 0});

    ImageBuilder expected;
    expected.i32(2);
    expected.u8(1).str("EDatabaseError").str("Database down").u8(1).u8(4).u8(2).u8(3);
    expected.u8(0).str("EAbort").str("").u8(2).u8(0).u8(1).u8(0);
    expected.str("");
    for (std::string_view text : DefaultCustomizedTexts()) {
        expected.str(text);
    }
    expected.str("English");

    // Everything before the filters is the default image's.
    const std::vector<std::uint8_t> image = Save(options);
    // The head is taken from the default image, since adding filters must not move or change any
    // earlier byte.
    const std::vector<std::uint8_t> defaults = Save(TZivovaDuvModuleOptions("", false));
    const std::vector<std::uint8_t>& tail = expected.bytes();
    ASSERT_GT(image.size(), tail.size());
    const auto head = static_cast<std::ptrdiff_t>(image.size() - tail.size());
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + head, image.end()), tail);
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin(), image.begin() + head),
              std::vector<std::uint8_t>(defaults.begin(), defaults.begin() + head));
}

TEST(OptionsStream, EverySettingSurvivesSaveAndLoad) {
    TZivovaDuvModuleOptions written("", false);
    SetEverything(written);
    const std::vector<std::uint8_t> image = Save(written);

    TZivovaDuvModuleOptions read("", false);
    // The return value is the number of bytes consumed, here the whole image.
    EXPECT_EQ(read.LoadFromStream(image, kZivovaDuvDataVersion), image.size());
    // The closing line break of multi-line texts is not stored; the rest is.
    ExpectSameSettings(read, written);
    // Saving the loaded copy reproduces the image byte for byte.
    EXPECT_EQ(Save(read), image);
}

TEST(OptionsStream, ClosingLineBreakIsDroppedFromLongerStrings) {
    // Only a trailing CRLF is removed, and only one: a lone LF stays, "\r\n" alone becomes empty,
    // and of two trailing CRLF pairs one remains.
    const struct {
        const char* stored;
        const char* loaded;
    } cases[] = {
        {"two lines\r\n", "two lines"}, {"\r\n", ""},         {"\n", "\n"},
        {"x\r\n\r\n", "x\r\n"},         {"only\n", "only\n"},
    };
    for (const auto& c : cases) {
        TZivovaDuvModuleOptions written("", false);
        written.SetEmailMessage(c.stored);
        TZivovaDuvModuleOptions read("", false);
        read.LoadFromStream(Save(written), kZivovaDuvDataVersion);
        EXPECT_EQ(read.EmailMessage(), c.loaded) << c.stored;
    }
}

TEST(OptionsStream, LoadTakesOnlyItsOwnBytes) {
    std::vector<std::uint8_t> image = Save(TZivovaDuvModuleOptions("", false));
    const std::size_t size = image.size();
    // The two extra bytes are left unread, so the returned size leaves them out.
    image.insert(image.end(), {0xDE, 0xAD});
    TZivovaDuvModuleOptions read("", false);
    EXPECT_EQ(read.LoadFromStream(image, kZivovaDuvDataVersion), size);
}

TEST(OptionsStream, ErrorsNumberZeroLoadsAsOne) {
    TZivovaDuvModuleOptions written("", false);
    std::vector<std::uint8_t> image = Save(written);
    // ErrorsNumber follows the first switches, the time-out, the SMTP block and the
    // terminate action.
    const std::size_t at = 7 + 4 + (4 + 19) + 4 + 2 + 4 + 4 + 1;
    ASSERT_EQ(image[at], 32);
    image[at] = 0;
    TZivovaDuvModuleOptions read("", false);
    read.LoadFromStream(image, kZivovaDuvDataVersion);
    EXPECT_EQ(read.ErrorsNumber(), 1);
}

TEST(OptionsStream, BrokenImagesFailAndChangeNothing) {
    TZivovaDuvModuleOptions written("", false);
    SetEverything(written);
    const std::vector<std::uint8_t> image = Save(written);

    TZivovaDuvModuleOptions target("", false);
    const std::vector<std::uint8_t> before = Save(target);
    // Each prefix length in steps of 7, starting from empty, must fail with the generic stream
    // message.
    for (std::size_t length = 0; length < image.size(); length += 7) {
        const std::span<const std::uint8_t> prefix(image.data(), length);
        try {
            target.LoadFromStream(prefix, kZivovaDuvDataVersion);
            ADD_FAILURE() << "a " << length << "-byte prefix loaded";
        } catch (const EReadError& error) {
            EXPECT_STREQ(error.what(), "Stream read error");
        }
    }
    // A failed load leaves the target as it was, even when earlier fields were read before the
    // bytes ran out.
    EXPECT_EQ(Save(target), before);
}

TEST(OptionsStream, LengthsAndCountsAreCheckedAgainstTheBytesLeft) {
    // The SMTP sender's length follows the seven switches and the time-out; the filter
    // count precedes the e-mail message, the texts and the language.
    const std::size_t smtpFromLength = 7 + 4;
    // The tail holds 4 bytes for the empty e-mail message, 4 + 7 for "English", and each default
    // text's prefix and bytes.
    std::size_t tail = 4 + (4 + 7);
    for (std::string_view text : DefaultCustomizedTexts()) {
        tail += 4 + text.size();
    }
    // Subtracting the tail and the count's own 4 bytes gives the filter count's offset.
    const std::size_t filterCount = Save(TZivovaDuvModuleOptions("", false)).size() - tail - 4;
    // A negative length, a length far beyond the image, a filter count needing more bytes than
    // remain, and a negative count must each raise EReadError.
    const struct {
        std::size_t at;
        std::int32_t value;
    } cases[] = {
        {smtpFromLength, -1},
        {smtpFromLength, 0x7FFFFFFF},
        {filterCount, 0x10000000},
        {filterCount, -5},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> image = Save(TZivovaDuvModuleOptions("", false));
        std::memcpy(&image[c.at], &c.value, 4);
        TZivovaDuvModuleOptions target("", false);
        EXPECT_THROW(target.LoadFromStream(image, kZivovaDuvDataVersion), EReadError)
            << c.at << " = " << c.value;
    }
}

}  // namespace
}  // namespace zivovaduv
