/*
 * Tests the protected-call wrapper and the last-error record, with every outside service the log
 * block needs replaced by a fixed answer or a recorder. The fixture installs these answers before
 * each test and reads the log back from the scratch data folder. An unexpected exception adds one
 * formatted block to the log and one [ERROR] debug line; EAbort and a subclass of the library's
 * error type leave nothing; under a tracer the user is asked, by message boxes, to mail the log.
 * SetZivovaDuvError records a code and message, writes a [WARNING] line and shows a box only for
 * some codes.
 */
#include "exception/base/utils/internal_error.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "exception/base/errors.h"
#include "exception/base/utils/last_error.h"
#include "exception/base/utils/strings.h"
#include "scratch_home.h"
#include "tests/support/replaceable_services.h"
#include "traced_child.h"

namespace zivovaduv {
namespace {

// A subclass of the library's own error type; throwing it must leave no log block and no debug
// line.
struct EZivovaDuvSocketError : EZivovaDuvError {
    using EZivovaDuvError::EZivovaDuvError;
};

// Fixed answers for everything the log block takes from the rest of the library, and a
// record of what went to the debugger and to message boxes.
class InternalErrorLog : public ::testing::Test {
  protected:
    // Each service is replaced before the test body runs, so every log block holds the same date,
    // OS name, last exception class and call stack.
    void SetUp() override {
        services.MailDate = [] { return std::string("Sat, 12 Dec 2026 10:00:00 -0300"); };
        services.OSName = [] { return std::string("Linux 6.1"); };
        services.LastExceptionClassName = [] { return std::string("EDatabaseError"); };
        services.CallStackText = [] { return std::string("(none)"); };
        // Both recorders capture the fixture, so the test body can inspect every debug line and
        // every box caption|text pair.
        services.OutputDebugText = [this](const std::string& text) { debugLines.push_back(text); };
        // Answering false declines every question, so no box leads to a mail attempt.
        services.MessageBox = [this](const std::string& caption, const std::string& text,
                                     TMessageBoxKind) {
            boxes.push_back(caption + "|" + text);
            return false;
        };
    }

    // The log is named after the test executable and sits in the scratch data folder.
    std::string LogText() const {
        std::ifstream in(home.DataFolder() + "test_zd_utils.log", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchHome home;
    test::ReplaceableServices services;
    std::vector<std::string> debugLines;
    std::vector<std::string> boxes;
};

// With no exception address set, Address is sixteen zeros and Dump is empty; RAD comes from the
// compiler's version macro, and the trailing blank line separates one block from the next.
std::string Block(const std::string& section, const std::string& exception,
                  const std::string& message) {
    return "Version   : 6.0.6\r\n"
           "Date      : Sat, 12 Dec 2026 10:00:00 -0300\r\n"
           "OS        : Linux 6.1\r\n"
           "RAD       : GCC " __VERSION__
           "\r\n"
           "Dump      : \r\n"
           "Section   : " +
           section +
           "\r\n"
           "LastExcept: EDatabaseError\r\n"
           "Address   : 0000000000000000\r\n"
           "Exception : " +
           exception +
           "\r\n"
           "Message   : " +
           message +
           "\r\n"
           "Call Stack: (none)\r\n\r\n";
}

TEST_F(InternalErrorLog, CallProtectedLogsTheCriticalErrorText) {
    bool ran = false;
    // A call that returns normally writes no log.
    CallProtected([&] { ran = true; }, "Quiet step");
    EXPECT_TRUE(ran);
    EXPECT_EQ(LogText(), "");

    CallProtected([] { throw std::runtime_error("disk full"); }, "Save log");
    // A thrown non-class value is reported by its type name "int" with the message "General
    // internal error."
    CallProtected([] { throw 42; }, "Odd throw");
    EXPECT_EQ(LogText(),
              Block("Critical error at: \"Save log\"\r\nError: \"disk full\".", "runtime_error",
                    "disk full") +
                  Block("Critical error at: \"Odd throw\"\r\nError: \"General internal error.\".",
                        "int", "General internal error."));
    // One debug line per logged failure, in the order they were thrown.
    ASSERT_EQ(debugLines.size(), 2u);
    EXPECT_EQ(debugLines[0],
              "[ERROR] - Section: Critical error at: \"Save log\"\r\nError: \"disk full\". - "
              "Address: 0000000000000000 - Message: \"disk full\"");
    // Without a debugger nobody is asked anything.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(InternalErrorLog, AnAddressJoinsTheMessageAndIsDumped) {
    // Forty readable bytes; the raising address is set five bytes in, so the reported address is
    // the array's start.
    static const unsigned char code[40] = {0, 0, 0, 0, 0, 0x90, 0xC3};
    const auto raisedAt = reinterpret_cast<std::uintptr_t>(code) + 5;
    services.CurrentExceptionAddress = [raisedAt] { return raisedAt; };
    CallProtected([] { throw EConvertError("bad"); }, "Step");
    const std::string log = LogText();
    const std::string address = IntToHex(raisedAt, 16);
    // A known address is appended to the message inside the Section text.
    EXPECT_NE(log.find("Error: \"bad (Address: " + address + ")\"."), std::string::npos);
    // A raised exception is reported at its raising call, five bytes back.
    EXPECT_NE(log.find("Address   : " + IntToHex(raisedAt - 5, 16)), std::string::npos);
    // The dump starts at the reported address and shows each byte as $XX.
    EXPECT_NE(log.find("Dump      : $00 $00 $00 $00 $00 $90 $C3 $00 "), std::string::npos);
}

TEST_F(InternalErrorLog, ExpectedFailuresAreOnlyMarked) {
    // Neither expected failure may write a block or a debug line.
    CallProtected([] { throw EAbort("quiet"); }, "A");
    CallProtected([] { throw EZivovaDuvSocketError("timeout"); }, "B");
    EXPECT_EQ(LogText(), "");
    EXPECT_TRUE(debugLines.empty());
}

TEST_F(InternalErrorLog, UnderADebuggerTheDeveloperIsAskedToMailTheLog) {
    // RunUnderTracer runs the lambda where a debugger is seen as present and returns its result,
    // so every check inside is folded into one returned status, 0 for success.
    const int status = RunUnderTracer([this] {
        std::string mailed;
        services.SendMailWithAttachment = [&](const std::string& to, const std::string& subject,
                                              const std::string& file) {
            mailed = to + "|" + subject + "|" + file;
            // The mail attempt fails, which must lead to the second box asking for the file to be
            // sent by hand.
            return false;
        };
        services.MessageBox = [this](const std::string& caption, const std::string& text,
                                     TMessageBoxKind) {
            boxes.push_back(caption + "|" + text);
            // Answering true accepts sending the bug information.
            return true;
        };
        CallProtected([] { throw std::logic_error("oops"); }, "Step");
        const std::string log = home.DataFolder() + "test_zd_utils.log";
        const bool ok =
            boxes.size() == 2 &&
            boxes[0] ==
                "Probably internal bug|Error: 'oops'\r\n\r\nThis is an internal ZivovaDuv "
                "bug.\r\nDo you want to send the bug information to ZivovaDuv author?" &&
            boxes[1] == "Information|Cannot connect with your email client.\r\nPlease send the \"" +
                            log +
                            "\" file manually to support@zivovaduv.example and click OK to "
                            "close this box." &&
            mailed == "support@zivovaduv.example|ZivovaDuv 6.0.6 critical bug.|" + log;
        return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(InternalErrorLog, LastErrorIsRecordedAndWarned) {
    // The progress window is reported open for the whole test; the cases below show which codes
    // still raise a box.
    services.SendProgressWindowOpen = [] { return true; };
    SetZivovaDuvError(TZivovaDuvErrorCode::eeLogError, "Cannot write log");
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeLogError);
    EXPECT_EQ(LastZivovaDuvError().Message, "Cannot write log");
    // Recording an error also writes a [WARNING] line with the code's name and a zero address.
    EXPECT_EQ(debugLines.back(),
              "[WARNING] - Code: eeLogError - Address: 0000000000000000 - "
              "Message: \"Cannot write log\"");
    EXPECT_TRUE(boxes.empty());

    const struct {
        TZivovaDuvErrorCode code;
        bool shown;
    } cases[] = {
        {TZivovaDuvErrorCode::eeEmailShellError, false},
        {TZivovaDuvErrorCode::eeEmailSMTPError, true},
        {TZivovaDuvErrorCode::eeWebTrakerError, true},
    };
    // Of the three codes, only the shell email failure raises no box; the box caption is "Error."
    // and its text the message.
    for (const auto& c : cases) {
        boxes.clear();
        SetZivovaDuvError(c.code, "failed");
        EXPECT_EQ(boxes.size(), c.shown ? 1u : 0u) << ErrorCodeName(c.code);
    }
    EXPECT_EQ(boxes.back(), "Error.|failed");

    // Clearing resets the code to eeNone and the message to empty.
    ClearZivovaDuvError();
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
    EXPECT_EQ(LastZivovaDuvError().Message, "");
}

}  // namespace
}  // namespace zivovaduv
