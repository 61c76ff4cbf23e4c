/*
 * Tests that fix the order in which TClientDataSet fires its Before/After/OnNewRecord events for
 * each operation, on an embedded database holding a three-row table T and an empty table VAZIA.
 * Record replaces the dataset's handlers with ones that append "<dataset name>.<event>" to a
 * shared log. Each case runs its setup steps before Record, so only the action's events are
 * logged. Make builds a fresh Triplet for every case, so no state carries over between cases.
 */
#include <functional>
#include <string>
#include <vector>

#include "framework/module_helpers.h"
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

using Events = std::vector<std::string>;

// Any handler already set is overwritten. Tests that need their own handler assign it after
// calling Record. The prefix and the event name are captured by value and the log by reference, so
// the log must outlive the dataset's handlers.
void Record(TClientDataSet& cds, Events& log) {
    const std::string prefix = cds.Name.toStdString() + ".";
    const auto note = [&log, prefix](const char* name) {
        return [&log, prefix, name](TClientDataSet&) { log.push_back(prefix + name); };
    };
    cds.BeforeOpen = note("BeforeOpen");
    cds.AfterOpen = note("AfterOpen");
    cds.BeforeClose = note("BeforeClose");
    cds.AfterClose = note("AfterClose");
    cds.BeforeInsert = note("BeforeInsert");
    cds.AfterInsert = note("AfterInsert");
    cds.BeforeEdit = note("BeforeEdit");
    cds.AfterEdit = note("AfterEdit");
    cds.BeforePost = note("BeforePost");
    cds.AfterPost = note("AfterPost");
    cds.BeforeCancel = note("BeforeCancel");
    cds.AfterCancel = note("AfterCancel");
    cds.BeforeDelete = note("BeforeDelete");
    cds.AfterDelete = note("AfterDelete");
    cds.BeforeScroll = note("BeforeScroll");
    cds.AfterScroll = note("AfterScroll");
    cds.OnNewRecord = note("OnNewRecord");
}

// The constructor creates and fills both tables through Run on the fixture's embedded connection
// before any test body runs.
class EventOrder : public EmbeddedDatabaseTest {
  protected:
    EventOrder() {
        Run({"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
             "CREATE TABLE VAZIA (ID INTEGER NOT NULL PRIMARY KEY)",
             "INSERT INTO T VALUES (1, 'ANA')", "INSERT INTO T VALUES (2, 'BIA')",
             "INSERT INTO T VALUES (3, 'CAIO')"});
    }

    std::unique_ptr<Triplet> Make(const QString& select = QStringLiteral("SELECT ID, NOME FROM T"),
                                  const QString& name = QStringLiteral("T")) {
        return std::make_unique<Triplet>(connection, select, name);
    }

    // The log is shared by every dataset recorded in a test, so events of nested datasets
    // interleave in one sequence.
    Events log;
};

struct Case {
    const char* name;
    // It may be nullptr, in which case the loop skips it.
    std::function<void(TClientDataSet&)> before;  // runs before the events are recorded
    std::function<void(TClientDataSet&)> action;
    Events expected;
};

void Open(TClientDataSet& cds) {
    cds.Open();
}
// This leaves the dataset in edit with a modified field. Compare the "over a modified edit" cases,
// which post, with the unmodified edit, which is cancelled.
void EditName(TClientDataSet& cds) {
    cds.Open();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("X");
}

TEST_F(EventOrder, EveryOperationFiresItsEventsInTheClassicOrder) {
    // Points worth noting: Open fires AfterScroll without BeforeScroll, insert fires BeforeScroll
    // after BeforeInsert, a failed Locate or FindKey fires only BeforeScroll, and Refresh and
    // ApplyUpdates fire no events.
    const std::vector<Case> cases = {
        {"open", nullptr, Open, {"T.BeforeOpen", "T.AfterOpen", "T.AfterScroll"}},
        {"close", Open, [](auto& c) { c.Close(); }, {"T.BeforeClose", "T.AfterClose"}},
        {"append",
         Open,
         [](auto& c) { c.Append(); },
         {"T.BeforeInsert", "T.BeforeScroll", "T.OnNewRecord", "T.AfterInsert", "T.AfterScroll"}},
        {"insert",
         Open,
         [](auto& c) { c.Insert(); },
         {"T.BeforeInsert", "T.BeforeScroll", "T.OnNewRecord", "T.AfterInsert", "T.AfterScroll"}},
        {"append over a modified edit",
         EditName,
         [](auto& c) { c.Append(); },
         {"T.BeforePost", "T.AfterPost", "T.BeforeInsert", "T.BeforeScroll", "T.OnNewRecord",
          "T.AfterInsert", "T.AfterScroll"}},
        {"append over an unmodified edit",
         [](auto& c) {
             c.Open();
             c.Edit();
         },
         [](auto& c) { c.Append(); },
         {"T.BeforeCancel", "T.AfterCancel", "T.BeforeInsert", "T.BeforeScroll", "T.OnNewRecord",
          "T.AfterInsert", "T.AfterScroll"}},
        {"edit", Open, [](auto& c) { c.Edit(); }, {"T.BeforeEdit", "T.AfterEdit"}},
        {"post", EditName, [](auto& c) { c.Post(); }, {"T.BeforePost", "T.AfterPost"}},
        {"cancel of an edit",
         EditName,
         [](auto& c) { c.Cancel(); },
         {"T.BeforeCancel", "T.AfterCancel"}},
        {"cancel of an insert",
         [](auto& c) {
             c.Open();
             c.Append();
         },
         [](auto& c) { c.Cancel(); },
         {"T.BeforeCancel", "T.BeforeScroll", "T.AfterCancel", "T.AfterScroll"}},
        {"delete",
         Open,
         [](auto& c) { c.Delete(); },
         {"T.BeforeDelete", "T.BeforeScroll", "T.AfterDelete", "T.AfterScroll"}},
        {"delete of an insert cancels it",
         [](auto& c) {
             c.Open();
             c.Insert();
         },
         [](auto& c) { c.Delete(); },
         {"T.BeforeCancel", "T.BeforeScroll", "T.AfterCancel", "T.AfterScroll"}},
        {"next", Open, [](auto& c) { c.Next(); }, {"T.BeforeScroll", "T.AfterScroll"}},
        {"next over a modified edit",
         EditName,
         [](auto& c) { c.Next(); },
         {"T.BeforePost", "T.AfterPost", "T.BeforeScroll", "T.AfterScroll"}},
        {"last", Open, [](auto& c) { c.Last(); }, {"T.BeforeScroll", "T.AfterScroll"}},
        {"locate found",
         Open,
         [](auto& c) { EXPECT_TRUE(c.Locate("NOME", {"CAIO"})); },
         {"T.BeforeScroll", "T.AfterScroll"}},
        {"locate not found",
         Open,
         [](auto& c) { EXPECT_FALSE(c.Locate("NOME", {"ZECA"})); },
         {"T.BeforeScroll"}},
        {"findkey not found",
         [](auto& c) {
             // The index is set before Open so that FindKey searches by ID.
             c.SetIndexFieldNames("ID");
             c.Open();
         },
         [](auto& c) { EXPECT_FALSE(c.FindKey({9})); },
         {"T.BeforeScroll"}},
        {"refresh", Open, [](auto& c) { c.Refresh(); }, {}},
        {"apply updates",
         [](auto& c) {
             EditName(c);
             c.Post();
         },
         [](auto& c) { EXPECT_EQ(c.ApplyUpdates(0), 0); },
         {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        log.clear();
        // Each case gets a new Triplet, so one case's edits and position never reach the next
        // case.
        const auto t = Make();
        if (item.before) {
            item.before(t->cds);
        }
        Record(t->cds, log);
        item.action(t->cds);
        EXPECT_EQ(log, item.expected);
    }
}

// With no rows, Open fires no AfterScroll and leaves both Eof and Bof true.
TEST_F(EventOrder, AnEmptyTableOpensWithoutScrollAndEditInserts) {
    const auto t = Make(QStringLiteral("SELECT ID FROM VAZIA"), QStringLiteral("V"));
    Record(t->cds, log);
    t->cds.Open();
    EXPECT_EQ(log, (Events{"V.BeforeOpen", "V.AfterOpen"}));
    EXPECT_TRUE(t->cds.Eof());
    EXPECT_TRUE(t->cds.Bof());
    log.clear();
    t->cds.Edit();  // nothing to edit: the dataset inserts instead
    EXPECT_EQ(log, (Events{"V.BeforeInsert", "V.BeforeScroll", "V.OnNewRecord", "V.AfterInsert",
                           "V.AfterScroll"}));
    EXPECT_EQ(t->cds.State(), TDataSetState::dsInsert);
}

TEST_F(EventOrder, LocateInsideAfterScrollNests) {
    const auto t = Make();
    t->cds.Open();
    Record(t->cds, log);
    bool nested = false;
    // This replaces Record's AfterScroll. The nested flag stops the inner Locate's own AfterScroll
    // from locating again, so exactly one nested pair follows the outer pair.
    t->cds.AfterScroll = [&](TClientDataSet& cds) {
        log.push_back("T.AfterScroll");
        if (!nested) {
            nested = true;
            EXPECT_TRUE(cds.Locate("ID", {3}));
        }
    };
    t->cds.Next();
    EXPECT_EQ(log, (Events{"T.BeforeScroll", "T.AfterScroll", "T.BeforeScroll", "T.AfterScroll"}));
    // The inner Locate wins: the cursor ends on ID 3, not on the row Next reached.
    EXPECT_EQ(t->cds.FieldByName("NOME").AsString(), "CAIO");
}

TEST_F(EventOrder, PostOfAnotherDataSetInsideAHandler) {
    const auto a = Make(QStringLiteral("SELECT ID, NOME FROM T"), QStringLiteral("A"));
    const auto b = Make(QStringLiteral("SELECT ID, NOME FROM T"), QStringLiteral("B"));
    a->cds.Open();
    b->cds.Open();
    Record(a->cds, log);
    Record(b->cds, log);
    // A's AfterPost applies A's edit and then posts a new row to B, so all of B's events appear
    // after "A.AfterPost" in the one log.
    a->cds.AfterPost = [&](TClientDataSet& cds) {
        log.push_back("A.AfterPost");
        ApplyAndRefresh(0)(cds);
        b->cds.Append();
        b->cds.FieldByName("ID").SetAsInteger(4);
        b->cds.FieldByName("NOME").SetAsString("DORA");
        b->cds.Post();
    };
    a->cds.Edit();
    a->cds.FieldByName("NOME").SetAsString("ANITA");
    a->cds.Post();
    EXPECT_EQ(log, (Events{"A.BeforeEdit", "A.AfterEdit", "A.BeforePost", "A.AfterPost",
                           "B.BeforeInsert", "B.BeforeScroll", "B.OnNewRecord", "B.AfterInsert",
                           "B.AfterScroll", "B.BeforePost", "B.AfterPost"}));
    // A's edit reached the database through the apply. B's row was only posted, so it remains as
    // one pending change.
    EXPECT_EQ(Scalar("SELECT NOME FROM T WHERE ID = 1").toString(), "ANITA");
    EXPECT_EQ(b->cds.ChangeCount(), 1);
}

}  // namespace
}  // namespace velkoran
