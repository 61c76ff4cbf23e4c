/*
 * Tests the extended module options. Changes on options made for the running module with
 * notification on are published into the shared block named by kModuleBlockPrefix and the running
 * module id. The switches of the object that CurrentOptions returns turn the watchdog on or off.
 * The fixture holds a ReplaceableServices object whose hooks tests replace with lambdas.
 */
#include "exception/base/options/module_options_ex.h"

#include <gtest/gtest.h>

#include <vector>

#include "exception/base/utils/paths.h"
#include "tests/support/replaceable_services.h"

namespace zivovaduv {
namespace {

std::vector<std::uint8_t> PublishedImage() {
    // Copies every byte of the block, so the comparison also covers its size.
    TSharedBlock block = CreateSharedBlock(kModuleBlockPrefix, RunningModuleId(), 0);
    std::vector<std::uint8_t> image(block.Data(), block.Data() + block.Size());
    FreeSharedBlock(block);
    return image;
}

class OptionsEx : public ::testing::Test {
  protected:
    test::ReplaceableServices services;
};

TEST_F(OptionsEx, ChangesArePublishedToTheModuleBlock) {
    TZivovaDuvModuleOptionsEx options(GetRunningModuleFileName(), true);
    options.SetSMTPHost("mail.farm");

    // The published block is a leading byte of 1 followed by exactly the bytes SaveToStream
    // produces.
    std::vector<std::uint8_t> expected{1};
    options.SaveToStream(expected);
    EXPECT_EQ(PublishedImage(), expected);

    TZivovaDuvModuleOptions reader("", false);
    const std::vector<std::uint8_t> image = PublishedImage();
    // With the leading byte skipped, the block loads back into a plain options object.
    reader.LoadFromStream(std::span(image).subspan(1), kZivovaDuvDataVersion);
    EXPECT_EQ(reader.SMTPHost(), "mail.farm");

    // A longer image replaces the block with one of the new size.
    options.SetEmailMessage(std::string(500, 'x'));
    // The block grows with the image: 500 extra message characters add 500 bytes.
    EXPECT_EQ(PublishedImage().size(), expected.size() + 500);
}

TEST_F(OptionsEx, TheRunningModulesSwitchesDriveTheWatchdog) {
    TZivovaDuvModuleOptionsEx current("", false);
    std::vector<bool> runs;
    services.CurrentOptions = [&]() -> TZivovaDuvModuleOptions* { return &current; };
    services.SetWatchdogRunning = [&](bool run) { runs.push_back(run); };

    current.SetFreezeActivate(true);
    current.SetFreezeActivate(true);
    current.SetActivated(false);
    current.SetActivated(true);
    // The repeated SetFreezeActivate(true) reports nothing new, so only real changes reach the
    // watchdog: on, then off when deactivated, then on again.
    EXPECT_EQ(runs, (std::vector<bool>{true, false, true}));

    // Any other options object only stores the value.
    TZivovaDuvModuleOptionsEx other("", false);
    other.SetFreezeActivate(true);
    other.SetActivated(false);
    EXPECT_TRUE(other.FreezeActivate());
    EXPECT_FALSE(other.Activated());
    EXPECT_EQ(runs.size(), 3u);
}

}  // namespace
}  // namespace zivovaduv
