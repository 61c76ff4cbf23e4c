/*
 * Tests filing bug reports on web trackers through SendHTTPReport and through the whole
 * SendToBugTracker pipeline. Each case runs against tracker_server.py, a python peer started with
 * a tracker kind, a scenario name and a log path, which logs each form it receives as a line. The
 * tests count the log lines that hold given text to check titles, files and fields.
 * TrackerScenarioTest runs the scenario table once for each entry of kTrackers. The remaining
 * TrackerTest cases cover page reading, a missing attachment, a server that is down or hangs, and
 * connections that never open, and SendToBugTrackerTest checks the message boxes, the recorded
 * error and the progress shown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/last_error.h"
#include "exception/report/net/net_deadlines.h"
#include "exception/report/trackers/http_send_report.h"
#include "exception/report/trackers/send_to_bug_tracker.h"
#include "tests/integration/zd_net/scripted_peers.h"
#include "tests/integration/zd_web/python_peer.h"
#include "tests/support/replaceable_services.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;

const std::string kTracker = VELKORAN_SOURCE_DIR "/tests/integration/zd_web/tracker_server.py";

// Per tracker kind: the peer's mode, the site path, and the names of the title and file form
// fields as they appear in the log.
struct TrackerTraits {
    TBugTracker Tracker;
    std::string Kind;
    std::string SitePath;
    std::string TitleField;
    std::string FileField;
};

// One entry per tracker kind. Kind also names each parameterised instance.
const std::vector<TrackerTraits> kTrackers{
    {TBugTracker::Mantis, "mantis", "/mantis/", "summary", "file"},
    {TBugTracker::Bugzilla, "bugzilla", "/bugzilla/", "short_desc", "data"},
    {TBugTracker::FogBugz, "fogbugz", "/fogbugz/", "sTitle", "File1"},
};

class TrackerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FFolder = fs::temp_directory_path() / ("zd_tracker_" + std::to_string(getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
        FZip = (FFolder / "BugReport.zip").string();
        std::ofstream(FZip, std::ios::binary) << std::string(2500, 'z');
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Every kind gets the same report. Only TrackerURL varies, by the peer's port and the kind's
    // site path.
    TBugReportValues Values(std::uint16_t port, const TrackerTraits& traits) const {
        TBugReportValues values;
        values.Version = "1.0";
        values.ExceptionClass = "EAccessViolation";
        values.ExceptionID = "1A2B";
        values.ExceptionMessage = "Access violation";
        values.Attachment = FZip;
        values.AssignTo = "developer";
        values.Category = "Crash";
        values.Project = "Pharmacy";
        values.UserID = "dev";
        values.Password = "pw";
        values.TrackerIDField = "ID=9";
        values.ProxyURL = ":8080";
        values.TrackerURL = "http://127.0.0.1:" + std::to_string(port) + traits.SitePath;
        return values;
    }

    // An absent log gives no lines.
    std::vector<std::string> LogLines(const fs::path& log) const {
        std::vector<std::string> lines;
        std::ifstream file(log);
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Counts lines, not occurrences: a line holding the text twice still counts once.
    static int CountWith(const std::vector<std::string>& lines, const std::string& text) {
        int count = 0;
        for (const std::string& line : lines) {
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    fs::path FFolder;
    std::string FZip;
};

// Builds plain base connections, so every request is real HTTP to the peer.
const THTTPConnectionFactory kPlainConnection = [](std::string_view url, std::string_view proxy) {
    return std::make_unique<THTTPConnectionBase>(url, proxy);
};

class TrackerScenarioTest : public TrackerTest,
                            public ::testing::WithParamInterface<TrackerTraits> {};

TEST_P(TrackerScenarioTest, ScenarioTable) {
    const TrackerTraits& traits = GetParam();
    struct Scenario {
        std::string Name;
        TBugTrackerResult Expected;
    };
    // Each scenario name selects a script of the peer and is paired with the result SendHTTPReport
    // must return.
    const std::vector<Scenario> scenarios{
        {"new", btSent},      {"update", btSent},   {"closed", btClosed},
        {"limit", btSent},    {"login", btLogin},   {"project", btProject},
        {"search", btSearch}, {"insert", btInsert}, {"modify", btModify},
    };
    for (const Scenario& scenario : scenarios) {
        // FogBugz picks no project by a checked page, so its project step cannot fail.
        if (scenario.Name == "project" && traits.Tracker == TBugTracker::FogBugz) {
            continue;
        }
        const fs::path log = FFolder / (traits.Kind + "_" + scenario.Name + ".log");
        // A fresh peer and log for each scenario, so no state or log lines carry over between
        // scenarios.
        TPythonPeer peer(kTracker, {traits.Kind, scenario.Name, log.string()});
        ASSERT_NE(peer.Port(), 0);
        const TBugTrackerResult result =
            SendHTTPReport(kPlainConnection, traits.Tracker, Values(peer.Port(), traits));
        const std::string what = traits.Kind + " " + scenario.Name;
        EXPECT_EQ(result, scenario.Expected) << what;

        const std::vector<std::string> lines = LogLines(log);
        // The title field's opening as the log writes it: "name": "value".
        const std::string title = "\"" + traits.TitleField + "\": \"";
        if (scenario.Name == "new") {
            // The new report's title carries 1 and the update's carries 5. The attachment must
            // appear once, with its name and its 2500 bytes.
            EXPECT_EQ(CountWith(lines, title + "[v1.0 - 1]: EAccessViolation (1A2B)\""), 1) << what;
            EXPECT_EQ(CountWith(lines, "\"" + traits.FileField + "\": [\"BugReport.zip\", 2500]"),
                      1)
                << what;
        } else if (scenario.Name == "update") {
            EXPECT_EQ(CountWith(lines, title + "[v1.0 - 5]: EAccessViolation (1A2B)\""), 1) << what;
        } else if (scenario.Name == "closed" || scenario.Name == "limit") {
            // closed and limit must post no title at all.
            EXPECT_EQ(CountWith(lines, title), 0) << what;
        }
    }
}

// Names each instance by its Kind.
INSTANTIATE_TEST_SUITE_P(Trackers, TrackerScenarioTest, ::testing::ValuesIn(kTrackers),
                         [](const auto& info) { return info.param.Kind; });

TEST_F(TrackerTest, PagesAreReadTheWayABrowserWould) {
    const fs::path log = FFolder / "mantis.log";
    TPythonPeer peer(kTracker, {"mantis", "update", log.string()});
    ASSERT_EQ(
        SendHTTPReport(kPlainConnection, TBugTracker::Mantis, Values(peer.Port(), kTrackers[0])),
        btSent);
    const std::vector<std::string> lines = LogLines(log);
    // The project went by its option's value, found by the option's text.
    EXPECT_EQ(
        CountWith(lines, "\"page\": \"set_project.php\", \"fields\": {\"project_id\": \"7\"}"), 1);
    // Copied values are decoded once: "&amp;lt;" on the page is "&lt;" in the form.
    EXPECT_EQ(CountWith(lines, "\"description\": \"old &lt; text\""), 1);
    EXPECT_EQ(CountWith(lines, "\"severity\": \"60\""), 1);
}

TEST_F(TrackerTest, NoAttachment) {
    for (const TrackerTraits& traits : kTrackers) {
        const fs::path log = FFolder / (traits.Kind + "_bare.log");
        TPythonPeer peer(kTracker, {traits.Kind, "new", log.string()});
        TBugReportValues values = Values(peer.Port(), traits);
        // With the attachment cleared, only one tracker kind still posts a file form, as the
        // expected count below shows.
        values.Attachment.clear();
        EXPECT_EQ(SendHTTPReport(kPlainConnection, traits.Tracker, values), btSent);
        const std::vector<std::string> lines = LogLines(log);
        // Bugzilla still posts its attachment form, with a part that names no file.
        const int expected = traits.Tracker == TBugTracker::Bugzilla ? 1 : 0;
        EXPECT_EQ(CountWith(lines, "\"files\": {\"" + traits.FileField), expected) << traits.Kind;
    }
}

TEST_F(TrackerTest, ServerDownIsALoginFailure) {
    for (const TrackerTraits& traits : kTrackers) {
        EXPECT_EQ(
            SendHTTPReport(kPlainConnection, traits.Tracker, Values(ClosedLoopbackPort(), traits)),
            btLogin)
            << traits.Kind;
    }
}

// A tracker that takes the login and then says nothing ends the filing at the stall deadline.
TEST_F(TrackerTest, ATrackerThatHangsIsALoginFailureWithinTheDeadline) {
    // Shortens the network deadlines for this test. EXPECT does not return early, so the reset at
    // the end always runs.
    NetDeadlines() = {500, 1000, 60000, 1000};
    test::ScriptedTCPServer peer(
        [](test::ScriptedConnection& tracker) { tracker.WaitClosed(test::kPeerWaitMs); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        SendHTTPReport(kPlainConnection, TBugTracker::Mantis, Values(peer.Port(), kTrackers[0])),
        btLogin);
    // The whole filing must end within the bound, not wait out the peer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, test::kWithinTheDeadline);
    NetDeadlines() = {};
}

// Without libcurl a connection opens nothing: the login, the first request, fails, and that
// is the result, not the failure to close a connection that never opened.
TEST_F(TrackerTest, WithoutTheTransferLibraryTheLoginFails) {
    class TUnopened final : public THTTPConnectionBase {
      public:
        using THTTPConnectionBase::THTTPConnectionBase;
        // Opens nothing, so every request on this connection fails.
        void Open() override {}
    };
    const THTTPConnectionFactory unopened = [](std::string_view url, std::string_view proxy) {
        return std::make_unique<TUnopened>(url, proxy);
    };
    for (const TrackerTraits& traits : kTrackers) {
        EXPECT_EQ(SendHTTPReport(unopened, traits.Tracker, Values(ClosedLoopbackPort(), traits)),
                  btLogin)
            << traits.Kind;
    }
}

// Records every status text and bar value in order.
class RecordingSink : public TSendProgressSink {
  public:
    void ShowStatus(const std::string& text) override { Statuses.push_back(text); }
    void SetBar(std::int32_t value) override { Bars.push_back(value); }
    std::vector<std::string> Statuses;
    std::vector<std::int32_t> Bars;
};

class SendToBugTrackerTest : public TrackerTest {
  protected:
    void SetUp() override {
        TrackerTest::SetUp();
        // Each message box is recorded as "caption|text" and answered with false. The last error
        // is cleared so that each test starts from eeNone.
        services.MessageBox = [this](const std::string& caption, const std::string& text,
                                     TMessageBoxKind) {
            Boxes.push_back(caption + "|" + text);
            return false;
        };
        ClearZivovaDuvError();
    }
    void TearDown() override {
        ClearZivovaDuvError();
        TrackerTest::TearDown();
    }

    test::ReplaceableServices services;

    // Runs the whole pipeline against a fresh peer. The web URL has no port, and the peer's port
    // is set separately through SetUploadPort.
    TBugTrackerOutcome Send(const std::string& scenario) {
        const fs::path log = FFolder / "pipeline.log";
        TPythonPeer peer(kTracker, {"mantis", scenario, log.string()});
        TZivovaDuvModuleOptions options("velkoran", false);
        options.SetWebSendMode(6);
        options.SetWebURL("http://127.0.0.1/mantis/");
        options.SetUploadPort(peer.Port());
        options.SetBugTrackerUserID("dev");
        options.SetBugTrackerPassword("pw");
        options.SetBugTrackerProject("Pharmacy");
        bool closed = false;
        // The last member is the close callback. Send checks that it ran, whatever the outcome.
        TBugTrackerSendContext context{options, {FZip},
                                       "1.0",   "EAccessViolation",
                                       "1A2B",  "Access violation",
                                       Sink,    [&] { closed = true; }};
        const TBugTrackerOutcome outcome = SendToBugTracker(context);
        EXPECT_TRUE(closed);
        return outcome;
    }

    RecordingSink Sink;
    std::vector<std::string> Boxes;
};

TEST_F(SendToBugTrackerTest, AClosedReportIsSaidByItsCode) {
    const TBugTrackerOutcome outcome = Send("closed");
    EXPECT_TRUE(outcome.Success);
    EXPECT_TRUE(outcome.MessageShown);
    // The text is kept exactly as the pipeline shows it.
    EXPECT_EQ(Boxes, (std::vector<std::string>{
                         "Information.|These BUG is just closed.\r\nContact the program support "
                         "to obtain an update."}));
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeNone);
    EXPECT_EQ(Sink.Statuses.front(), "Connecting with server...");
    EXPECT_EQ(Sink.Statuses.back(), "Disconnected.");
    // The first five bar values rise in steps of 5.
    EXPECT_EQ(std::vector<std::int32_t>(Sink.Bars.begin(), Sink.Bars.begin() + 5),
              (std::vector<std::int32_t>{5, 10, 15, 20, 25}));
}

TEST_F(SendToBugTrackerTest, FailuresAreRecordedWithTheirText) {
    const TBugTrackerOutcome outcome = Send("login");
    EXPECT_FALSE(outcome.Success);
    // A login failure shows no box of its own; it is recorded as the last error instead.
    EXPECT_FALSE(outcome.MessageShown);
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(LastZivovaDuvError().Code, TZivovaDuvErrorCode::eeWebTrakerError);
    EXPECT_EQ(LastZivovaDuvError().Message, "Invalid login request.");
}

}  // namespace
}  // namespace zivovaduv
