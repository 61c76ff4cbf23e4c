/*
 * Pins the text identifier enumeration to the default customized texts. For the first and last
 * identifier of each group, the test checks the identifier's numeric value and the default string
 * stored at that index. SCOPED_TRACE attaches the expected number, so a failure names the entry
 * that slipped.
 */
#include "exception/base/options/customized_texts.h"

#include <gtest/gtest.h>

namespace zivovaduv {
namespace {

// The first and last text of every group: a slip in the identifiers shifts one of them.
TEST(CustomizedTexts, IdentifiersNameTheirDefaultTexts) {
    // Each row pairs an identifier with the number it must have and with the text
    // DefaultCustomizedTexts holds at that position. ztReserved at 153 maps to an empty text.
    const struct {
        TZivovaDuvTextId id;
        int number;
        std::string_view text;
    } cases[] = {
        {ztInformationCaption, 0, "Information."},
        {ztErrorCaption, 2, "Error."},
        {ztDialogCaption, 3, "Error occurred"},
        {ztSupportLink, 25, "Go to the Support Page"},
        {ztClassicProblem, 26,
         "The application has encountered a problem. We are sorry for the inconvenience."},
        {ztClassicDontSendButton, 36, "&Don't Send"},
        {ztApplicationSection, 37, "Application"},
        {ztExceptionID, 51, "ID"},
        {ztExceptionCount, 52, "Count"},
        {ztUserCompany, 59, "Company"},
        {ztCustomInformation, 91, "Custom Information"},
        {ztStackAddress, 92, "Address"},
        {ztStackLine, 97, "Line"},
        {ztThreadMain, 98, "Main"},
        {ztThreadClass, 104, "Class"},
        {ztMemoryLeak, 105, "Memory Leak"},
        {ztLeakCount, 109, "Count"},
        {ztSendCaption, 110, "Send."},
        {ztSendDisconnected, 122, "Disconnected."},
        {ztReproduceCaption, 123, "Request"},
        {ztReproduceOKButton, 125, "&OK"},
        {ztModuleHandleColumn, 126, "Handle"},
        {ztModulePathColumn, 132, "Path"},
        {ztProcessIDColumn, 133, "ID"},
        {ztProcessPathColumn, 140, "Path"},
        {ztRegisters, 141, "Registers"},
        {ztMemoryDump, 143, "Memory Dump"},
        {ztSendSucceeded, 144, "The message was sent successfully."},
        {ztInvalidModifyRequest, 152, "Invalid modify request."},
        {ztReserved, 153, ""},
        {ztFrozenApplication, 156, "The application seems to be frozen."},
        {ztInvalidEmail, 157, "Invalid email."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(static_cast<int>(c.id), c.number);
        // The table is indexed with the enumerator itself, so the text is checked at the
        // identifier's own position.
        EXPECT_EQ(DefaultCustomizedTexts()[c.id], c.text);
    }
}

}  // namespace
}  // namespace zivovaduv
