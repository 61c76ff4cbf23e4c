/*
 * Checks record navigation on TClientDataSet: Bof and Eof, Locate and its options, an index with
 * FindKey and FindNearest, bookmarks across inserts, deletes and cancels, data-source events and
 * nested DisableControls, CancelUpdates, and IsEmpty. The Navigation fixture appends four rows out
 * of key order (30, 10, 20, 40), so the order without an index differs from index order, and then
 * returns to the first row.
 */
#include <gtest/gtest.h>

#include <functional>

#include "framework/client_dataset.h"
#include "framework/data_source.h"
#include "tests/support/qt_printers.h"

namespace velkoran {
namespace {

class Navigation : public ::testing::Test {
  protected:
    Navigation() {
        cds.AddField({"COD", TFieldType::ftInteger});
        cds.AddField({"NOME", TFieldType::ftString, 20});
        cds.CreateDataSet();
        for (const auto& [cod, nome] : std::vector<std::pair<int, QString>>{
                 {30, "Carla"}, {10, "ana"}, {20, "Bruno"}, {40, "Álvaro"}}) {
            cds.Append();
            cds.FieldByName("COD").SetAsInteger(cod);
            cds.FieldByName("NOME").SetAsString(nome);
            cds.Post();
        }
        cds.First();
    }

    int Cod() const { return cds.FieldByName("COD").AsInteger(); }

    TClientDataSet cds{"Clientes"};
};

TEST_F(Navigation, EofAndBofFollowTheMoves) {
    EXPECT_TRUE(cds.Bof());
    // Prior on the first row doesn't move and keeps Bof.
    cds.Prior();
    EXPECT_TRUE(cds.Bof());
    EXPECT_EQ(Cod(), 30);
    std::vector<int> seen;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        seen.push_back(Cod());
    }
    EXPECT_EQ(seen, (std::vector<int>{30, 10, 20, 40}));
    // Next past the last row leaves the cursor on row 4 with Eof set; Last sets Eof as well.
    EXPECT_EQ(Cod(), 40);
    cds.Last();
    EXPECT_TRUE(cds.Eof());
    EXPECT_EQ(cds.RecNo(), 4);
}

TEST_F(Navigation, LocateOptions) {
    struct Case {
        QString value;
        int options;
        int found;  // 0: not found
    };
    // Without options the match is whole and case-sensitive. loPartialKey matches a prefix and
    // loCaseInsensitive ignores case, accented letters included, so ÁL finds Álvaro. A failed
    // Locate leaves the cursor where it was, on 30.
    const Case cases[] = {
        {"Bruno", 0, 20}, {"bruno", 0, 0},          {"bruno", loCaseInsensitive, 20},
        {"Br", 0, 0},     {"Br", loPartialKey, 20}, {"ÁL", loPartialKey | loCaseInsensitive, 40}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.value.toStdString());
        cds.First();
        EXPECT_EQ(cds.Locate("NOME", {item.value}, item.options), item.found != 0);
        EXPECT_EQ(Cod(), item.found != 0 ? item.found : 30);
    }
    // Several fields are separated by semicolons and their values follow the same order. The
    // values are given as text even for the integer COD.
    EXPECT_TRUE(cds.Locate("COD;NOME", {"10", "ana"}));
    EXPECT_EQ(cds.RecNo(), 2);
}

TEST_F(Navigation, IndexOrdersAndFindKeyAndFindNearestSearchIt) {
    cds.SetIndexFieldNames("COD");
    std::vector<int> seen;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        seen.push_back(Cod());
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40}));
    EXPECT_TRUE(cds.FindKey({30}));
    EXPECT_EQ(cds.RecNo(), 3);
    // FindKey needs an exact key, and when none matches the cursor stays where it was.
    EXPECT_FALSE(cds.FindKey({25}));
    EXPECT_EQ(Cod(), 30);
    // FindNearest goes to the first key not below the one asked, so 25 goes to 30; when every key
    // is smaller it goes to the last row, so 99 goes to 40.
    cds.FindNearest({25});
    EXPECT_EQ(Cod(), 30);
    cds.FindNearest({99});
    EXPECT_EQ(Cod(), 40);
    // A posted change moves the record to its place in the index.
    cds.First();
    cds.Edit();
    cds.FieldByName("COD").SetAsInteger(35);
    // With 10 changed to 35, index order is 20, 30, 35, 40, so the record is now row 3.
    cds.Post();
    EXPECT_EQ(cds.RecNo(), 3);
    EXPECT_EQ(Cod(), 35);
}

TEST_F(Navigation, BookmarksSurviveInsertsAndDeletes) {
    cds.Next();
    // The bookmark on ana still finds her after a row is inserted before her and the last row is
    // deleted.
    const TBookmark ana = cds.GetBookmark();
    cds.First();
    cds.Insert();
    cds.FieldByName("COD").SetAsInteger(5);
    cds.Post();
    cds.Last();
    cds.Delete();
    ASSERT_TRUE(cds.BookmarkValid(ana));
    cds.GotoBookmark(ana);
    EXPECT_EQ(Cod(), 10);
    cds.Delete();
    // Deleting the bookmarked row makes the bookmark invalid, and going to it then throws.
    EXPECT_FALSE(cds.BookmarkValid(ana));
    EXPECT_THROW(cds.GotoBookmark(ana), EDatabaseError);
}

// The bookmark taken while a row is being inserted is that row's, not its neighbour's.
TEST_F(Navigation, TheBookmarkOfARowBeingInsertedFindsItOncePosted) {
    cds.Insert();
    cds.FieldByName("COD").SetAsInteger(5);
    const TBookmark inserted = cds.GetBookmark();
    // Not valid until the insert is posted.
    EXPECT_FALSE(cds.BookmarkValid(inserted));
    cds.Post();
    cds.Last();
    cds.GotoBookmark(inserted);
    EXPECT_EQ(Cod(), 5);

    cds.Append();
    const TBookmark givenUp = cds.GetBookmark();
    cds.Cancel();
    // A cancelled append leaves its bookmark invalid.
    EXPECT_FALSE(cds.BookmarkValid(givenUp));
}

TEST_F(Navigation, DataSourceObserversHearChangesUnlessControlsAreDisabled) {
    TDataSource source(&cds);
    std::vector<TDataEvent> heard;
    source.Subscribe([&](TDataEvent event) { heard.push_back(event); });
    cds.Next();
    cds.Edit();
    cds.FieldByName("NOME").SetAsString("X");
    cds.Post();
    // Next gives a scroll, Edit a state change, the field write a record change and Post a
    // data-set change, in that order.
    EXPECT_EQ(heard,
              (std::vector<TDataEvent>{TDataEvent::deScroll, TDataEvent::deStateChange,
                                       TDataEvent::deRecordChange, TDataEvent::deDataSetChange}));
    heard.clear();
    // DisableControls nests, so events stay silent until the same number of EnableControls calls.
    // The moves made meanwhile are then reported as one deDataSetChange.
    cds.DisableControls();
    cds.DisableControls();
    for (cds.First(); !cds.Eof(); cds.Next()) {
    }
    cds.EnableControls();
    EXPECT_TRUE(heard.empty());
    cds.EnableControls();
    EXPECT_EQ(heard, (std::vector<TDataEvent>{TDataEvent::deDataSetChange}));
}

TEST_F(Navigation, CancelUpdatesRestoresTheRowsAsRead) {
    TClientDataSet copy{"Copia"};
    copy.AddField({"COD", TFieldType::ftInteger});
    copy.CreateDataSet();
    copy.Append();
    copy.FieldByName("COD").SetAsInteger(1);
    copy.Post();
    // A row appended after CreateDataSet counts as a change, and CancelUpdates removes it.
    EXPECT_EQ(copy.ChangeCount(), 1);
    copy.CancelUpdates();
    EXPECT_EQ(copy.RecordCount(), 0);
    // ApplyUpdates raises EDatabaseError on this in-memory dataset.
    EXPECT_THROW(copy.ApplyUpdates(0), EDatabaseError);
}

// Empty means no rows and none being inserted: the row being inserted is the current row, even
// when it is the only one.
TEST(ClientDataSetIsEmpty, AnswersByRowsAndTheRowBeingInserted) {
    struct Case {
        // rows are appended and posted before act runs.
        const char* name;
        int rows;
        std::function<void(TClientDataSet&)> act;
        bool empty;
    };
    const auto append = [](TClientDataSet& d) { d.Append(); };
    const Case cases[] = {
        {"empty", 0, [](TClientDataSet&) {}, true},
        {"one row", 1, [](TClientDataSet&) {}, false},
        {"appending onto empty", 0, append, false},
        {"inserting onto empty", 0, [](TClientDataSet& d) { d.Insert(); }, false},
        {"editing empty inserts", 0, [](TClientDataSet& d) { d.Edit(); }, false},
        {"appending onto rows", 2, append, false},
        {"append cancelled", 0,
         [](TClientDataSet& d) {
             d.Append();
             d.Cancel();
         },
         true},
        {"append posted", 0,
         [](TClientDataSet& d) {
             d.Append();
             d.Post();
         },
         false},
        {"only row deleted", 1, [](TClientDataSet& d) { d.Delete(); }, true},
        {"closed with rows", 2, [](TClientDataSet& d) { d.Close(); }, true},
        {"closed while appending", 0,
         [](TClientDataSet& d) {
             d.Append();
             d.Close();
         },
         true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        TClientDataSet cds{"T"};
        cds.AddField({"COD", TFieldType::ftInteger});
        cds.CreateDataSet();
        for (int i = 0; i < item.rows; ++i) {
            cds.Append();
            cds.FieldByName("COD").SetAsInteger(i);
            cds.Post();
        }
        item.act(cds);
        EXPECT_EQ(cds.IsEmpty(), item.empty);
    }
    TClientDataSet never{"Nunca"};
    never.AddField({"COD", TFieldType::ftInteger});
    // A dataset whose CreateDataSet was never called is empty too.
    EXPECT_TRUE(never.IsEmpty());
}

TEST(ClientDataSetBofEof, RunningOffTheOnlyRowLeavesOneEndOnly) {
    TClientDataSet cds{"T"};
    cds.AddField({"COD", TFieldType::ftInteger});
    cds.CreateDataSet();
    // On an empty dataset both ends hold, and moving in either direction changes nothing.
    EXPECT_TRUE(cds.Bof() && cds.Eof());
    cds.Next();
    cds.Prior();
    EXPECT_TRUE(cds.Bof() && cds.Eof());
    cds.Append();
    cds.Post();
    cds.First();
    EXPECT_TRUE(cds.Bof());
    EXPECT_FALSE(cds.Eof());
    // With a single row, Next leaves only Eof set and Prior only Bof.
    cds.Next();
    EXPECT_FALSE(cds.Bof());
    EXPECT_TRUE(cds.Eof());
    cds.Prior();
    EXPECT_TRUE(cds.Bof());
    EXPECT_FALSE(cds.Eof());
}

}  // namespace
}  // namespace velkoran
