/*
 * Tests ShowExceptionDialog and ShowRequestDialog against a FakeViewer that plays scripted
 * outcomes in order and records the head of each request it is shown. Between showings the
 * functions carry their decisions in a TDialogOutcomeState. They also write typed texts into each
 * report copy whose pointer they are given. A missing outcome stands for a viewer that is gone.
 * RequestDialogWanted is checked on its own as a truth table.
 */
#include <gtest/gtest.h>

#include <deque>

#include "exception/base/utils/last_error.h"
#include "exception/report/viewer_channel/exception_dialog.h"

namespace zivovaduv {
namespace {

// Answers each showing with the next scripted outcome and remembers what it was asked.
class FakeViewer : public TDialogShower {
  public:
    // Records the head before anything else, so a showing counts even when no answer is left; an
    // empty deque answers nullopt.
    std::optional<TViewerOutcome> Show(const TViewerShowRequest& request,
                                       const std::function<bool()>& onCustomButton) override {
        shown.push_back(request.Head);
        // Runs the custom button's handler during the showing and keeps its result for the test to
        // check.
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

// Painted defaults to set, since only the fallback test needs a dialog that failed to paint.
TViewerOutcome Answer(std::uint8_t type, bool terminate = false, bool painted = true) {
    TViewerOutcome outcome;
    outcome.Head.WorkingType = type;
    outcome.Head.TerminateRequested = terminate ? 1 : 0;
    outcome.Head.Painted = painted ? 1 : 0;
    return outcome;
}

TEST(ShowExceptionDialog, ClearedTerminateRequestShowsTheSameDialogAgain) {
    FakeViewer viewer;
    // Trace: the first answer asks to terminate, but OnTerminating gives 1 > 1, false, so the
    // dialog is shown again with the state's working type 3 and no beep. On the second call it
    // gives 2 > 1, true, and the answer's type 0 is kept.
    viewer.answers = {Answer(0, true), Answer(0, true)};
    int terminating = 0;
    TExceptionDialogEvents events;
    events.OnTerminating = [&] { return ++terminating > 1; };  // the first handler says no
    TDialogOutcomeState state;
    state.WorkingType = 3;
    TViewerShowRequest request;
    request.Head.Beep = 1;
    ShowExceptionDialog(viewer, request, events, state, {});
    ASSERT_EQ(viewer.shown.size(), 2u);
    EXPECT_EQ(viewer.shown[1].WorkingType, 3);
    EXPECT_EQ(viewer.shown[0].Beep, 1);
    EXPECT_EQ(viewer.shown[1].Beep, 0);  // the sound goes with the first showing only
    EXPECT_TRUE(state.TerminateRequested);
    EXPECT_EQ(state.WorkingType, 0);
}

TEST(ShowExceptionDialog, UnpaintedDialogFallsBackToTheMessageBox) {
    FakeViewer viewer;
    // The unpainted type-2 answer sends the second showing to working type 1; the painted second
    // answer leaves Painted set, and since the error was cleared just before, no error is
    // recorded.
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
    // With no answers scripted the viewer returns nullopt at once, which leaves Painted clear and
    // records the show error.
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
    // The fake runs OnCustomButton, whose true ends up in customClosed; customized text 123
    // supplies the title of the request section written into each copy.
    viewer.pressCustomButton = true;
    TViewerShowRequest request;
    request.SetCustomizedText(123, "Request");
    std::string report = "ZivovaDuv 6.0.6\r\n\r\nUser:\r\n---\r\n  3.3 Email: \r\n\r\n";
    std::string toSend = report;
    TDialogOutcomeState state;
    state.WorkingType = 2;
    TExceptionDialogEvents events;
    events.OnCustomButton = [] { return true; };
    // Both copies of the report are passed, and each must get the section and the filled email
    // field.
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
    // With the state as constructed the viewer is never asked, yet Painted comes out set.
    ShowExceptionDialog(viewer, {}, {}, state, {});
    EXPECT_TRUE(viewer.shown.empty());
    EXPECT_TRUE(state.Painted);
}

TEST(ShowRequestDialog, AskedOnlyWhenTheStepsWillBeKept) {
    struct Case {
        std::uint8_t LogOptions;
        bool Windows, Logged, Send, Save, Wanted;
    };
    // Among these rows, true needs LogOptions 2, Windows set, Logged clear, and Send or Save;
    // turning any one of those off gives false.
    for (const Case& c :
         {Case{2, true, false, true, false, true}, Case{2, true, false, false, true, true},
          Case{2, true, false, false, false, false}, Case{0, true, false, true, true, false},
          Case{2, false, false, true, true, false}, Case{2, true, true, true, true, false}}) {
        EXPECT_EQ(RequestDialogWanted(c.LogOptions, c.Windows, c.Logged, c.Send, c.Save), c.Wanted)
            << int(c.LogOptions) << c.Windows << c.Logged << c.Send << c.Save;
    }
}

TEST(ShowRequestDialog, TypedStepsBecomeTheRequestSection) {
    FakeViewer viewer;
    TViewerOutcome outcome;
    outcome.ReproduceText = "Open an order; save it";
    // The second call takes the second, empty outcome and must leave the report as it was.
    viewer.answers = {outcome, TViewerOutcome{}};
    TViewerShowRequest request;
    request.SetCustomizedText(123, "Request");
    std::string report = "ZivovaDuv 6.0.6\r\n\r\n";
    TDialogOutcomeState state;
    ShowRequestDialog(viewer, request, state, {&report});
    EXPECT_EQ(viewer.shown[0].DialogKind, static_cast<std::uint8_t>(TViewerDialogKind::Request));
    EXPECT_EQ(state.ReproduceText, "Open an order; save it");
    EXPECT_NE(report.find("  7.1 Request: Open an order; save it"), std::string::npos);
    const std::string before = report;
    ShowRequestDialog(viewer, request, state, {&report});  // left empty: nothing added
    EXPECT_EQ(report, before);
}

// What the user typed is the request's text whatever signs it holds: an "=" in every line does
// not make it a list of fields.
TEST(ShowRequestDialog, TypedStepsWithEqualsSignsStayOneField) {
    struct TCase {
        const char* Typed;
        const char* Logged;
    };
    // In the second case the continuation line is indented 15 spaces, the width of "  7.1 Request:
    // ", so it lines up under the first value.
    for (const TCase& c :
         {TCase{"Total=10,00 on the till", "  7.1 Request: Total=10,00 on the till\r\n"},
          TCase{"qty=2\r\nprice=0", "  7.1 Request: qty=2\r\n               price=0\r\n"}}) {
        SCOPED_TRACE(c.Typed);
        FakeViewer viewer;
        TViewerOutcome outcome;
        outcome.ReproduceText = c.Typed;
        viewer.answers = {outcome};
        TViewerShowRequest request;
        request.SetCustomizedText(123, "Request");
        std::string report = "ZivovaDuv 6.0.6\r\n\r\n";
        TDialogOutcomeState state;
        ShowRequestDialog(viewer, request, state, {&report});
        EXPECT_NE(report.find(c.Logged), std::string::npos) << report;
    }
}

}  // namespace
}  // namespace zivovaduv
