#include <gtest/gtest.h>

#include <deque>

#include "exception/capture/utils/last_error.h"
#include "exception/report/viewer_channel/exception_dialog.h"

namespace zivovaduv {
namespace {

// Answers each showing with the next scripted outcome and remembers what it was asked.
class FakeViewer : public TDialogShower {
  public:
    std::optional<TViewerOutcome> Show(const TViewerShowRequest& request,
                                       const std::function<bool()>& onCustomButton) override {
        shown.push_back(request.Head);
        if (pressCustomButton && onCustomButton) {
            customClosed = onCustomButton();
        }
        if (answers.empty()) {
            return std::nullopt;
        }
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<TViewerOutcome>> answers;
    std::vector<TViewerShowHead> shown;
    bool pressCustomButton = false;
    bool customClosed = false;
};

TViewerOutcome Answer(std::uint8_t type, bool terminate = false, bool painted = true) {
    TViewerOutcome outcome;
    outcome.Head.WorkingType = type;
    outcome.Head.TerminateRequested = terminate ? 1 : 0;
    outcome.Head.Painted = painted ? 1 : 0;
    return outcome;
}

TEST(ShowExceptionDialog, ClearedTerminateRequestShowsTheSameDialogAgain) {
    FakeViewer viewer;
    viewer.answers = {Answer(0, true), Answer(0, true)};
    int terminating = 0;
    TExceptionDialogEvents events;
    events.OnTerminating = [&] { return ++terminating > 1; };  // the first handler says no
    TDialogOutcomeState state;
    state.WorkingType = 3;
    ShowExceptionDialog(viewer, {}, events, state, {});
    ASSERT_EQ(viewer.shown.size(), 2u);
    EXPECT_EQ(viewer.shown[1].WorkingType, 3);
    EXPECT_TRUE(state.TerminateRequested);
    EXPECT_EQ(state.WorkingType, 0);
}

TEST(ShowExceptionDialog, UnpaintedDialogFallsBackToTheMessageBox) {
    FakeViewer viewer;
    viewer.answers = {Answer(0, false, false), Answer(0)};
    TDialogOutcomeState state;
    state.WorkingType = 2;
    ClearZivovaDuvError();
    ShowExceptionDialog(viewer, {}, {}, state, {});
    ASSERT_EQ(viewer.shown.size(), 2u);
    EXPECT_EQ(viewer.shown[1].WorkingType, 1);
    EXPECT_TRUE(state.Painted);
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
}

TEST(ShowExceptionDialog, GoneViewerRecordsTheShowError) {
    FakeViewer viewer;
    TDialogOutcomeState state;
    state.WorkingType = 3;
    ClearZivovaDuvError();
    ShowExceptionDialog(viewer, {}, {}, state, {});
    EXPECT_FALSE(state.Painted);
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeShowError);
    EXPECT_EQ(LastZivovaDuvError().Message, "Cannot show the DialogBox window.");
}

TEST(ShowExceptionDialog, TypedTextsGoIntoEveryReportCopy) {
    FakeViewer viewer;
    TViewerOutcome outcome = Answer(3);
    outcome.Head.SendChosen = 1;
    outcome.Head.EmailGiven = 1;
    outcome.Email = "user@example.com";
    outcome.ReproduceText = "Saved the order";
    viewer.answers = {outcome};
    viewer.pressCustomButton = true;
    TViewerShowRequest request;
    request.SetCustomizedText(123, "Request");
    std::string report = "ZivovaDuv 6.0.6\r\n\r\nUser:\r\n---\r\n  3.3 Email: \r\n\r\n";
    std::string toSend = report;
    TDialogOutcomeState state;
    state.WorkingType = 2;
    TExceptionDialogEvents events;
    events.OnCustomButton = [] { return true; };
    ShowExceptionDialog(viewer, request, events, state, {&report, &toSend});
    EXPECT_TRUE(viewer.customClosed);
    EXPECT_EQ(state.WorkingType, 3);  // the details come next
    EXPECT_TRUE(state.SendChosen);
    EXPECT_EQ(state.Email, "user@example.com");
    EXPECT_EQ(state.ReproduceText, "Saved the order");
    for (const std::string* text : {&report, &toSend}) {
        EXPECT_NE(text->find("Request:\r\n"), std::string::npos);
        EXPECT_NE(text->find("  7.1 Request: Saved the order"), std::string::npos);
        EXPECT_NE(text->find("  3.3 Email: user@example.com"), std::string::npos);
    }
}

TEST(ShowExceptionDialog, TypeZeroCountsAsShown) {
    FakeViewer viewer;
    TDialogOutcomeState state;
    ShowExceptionDialog(viewer, {}, {}, state, {});
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_TRUE(state.Painted);
}

}  // namespace
}  // namespace zivovaduv
