/*
 * Checks the pure rules behind product entry, order search and order colours. Each test feeds
 * inputs straight to a rule function and compares the result, so the cases also serve as a table
 * of accepted inputs and the values each one gives.
 */
#include "data/rules/item_rules.h"
#include "data/rules/like_pattern.h"
#include "data/rules/order_search_rules.h"
#include "ui/search/order_colour.h"

#include <gtest/gtest.h>

using namespace velkoran;

TEST(ItemRules, CapitalizeProductName) {
    // Each word keeps its first letter upper-case and the rest lower-case, except the word after a
    // standalone 'vitamina', which is upper-cased, so 'c' becomes 'C'. The joined 'VITAMINAC' and
    // the plural 'vitaminas' get no such exception.
    const std::pair<const char*, const char*> cases[] = {
        {"DIPIRONA SODICA", "Dipirona sodica"},
        {"vitamina c 500", "Vitamina C 500"},
        {"VITAMINA B12", "Vitamina B12"},
        {"vitaminas", "Vitaminas"},
        {"vitamina", "Vitamina"},
        {"VITAMINAC", "Vitaminac"},
        {"ácido fólico", "Ácido fólico"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(CapitalizeProductName(QString::fromUtf8(text)), QString::fromUtf8(expected))
            << text;
}

TEST(ItemRules, CostDivisorAndSaleUnit) {
    // A zero divisor gives the cost undivided, so 10 over 0 is 10. An empty sale unit falls back
    // to the second unit.
    EXPECT_DOUBLE_EQ(UnitCost(10.0, 4.0), 2.5);
    EXPECT_DOUBLE_EQ(UnitCost(10.0, 0.0), 10.0);
    EXPECT_EQ(SaleUnit("CX", "CP"), "CX");
    EXPECT_EQ(SaleUnit("", "CP"), "CP");
}

TEST(ItemRules, KeysOfTheProductEntryAndTheOptionsGrid) {
    const QChar enter(13), escape(27);
    struct Case {
        QChar key;
        const char* text;
        EntryAction action;
    };
    // Escape cancels whatever was typed, and Enter on an empty entry cancels too. Enter on plain
    // digits looks up the code, Enter on other text searches descriptions, and any other key does
    // nothing.
    const Case cases[] = {
        {enter, "", EntryAction::Cancel},
        {escape, "dipirona", EntryAction::Cancel},
        {enter, "7891234", EntryAction::LookupByCode},
        {enter, "dipirona", EntryAction::SearchByDescription},
        // Texts that only read as numbers are descriptions: the code starts with a digit.
        {enter, "+12", EntryAction::SearchByDescription},
        {enter, "$1F", EntryAction::SearchByDescription},
        {QChar('a'), "dipiron", EntryAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProductEntryAction(c.key, c.text), c.action) << c.text;

    EXPECT_EQ(OptionsGridAction(QString(enter)), OptionsAction::Confirm);
    EXPECT_EQ(OptionsGridAction("a"), OptionsAction::Cancel);
    EXPECT_EQ(OptionsGridAction(QString(escape)), OptionsAction::Cancel);
    EXPECT_EQ(OptionsGridAction(""), OptionsAction::None);  // arrows type nothing
}

TEST(LikePattern, TheClerksWildcardsMatchThemselves) {
    // Percent, underscore and backslash get a backslash before them so they match themselves.
    // Containing wraps the text in percent signs; starting-with only appends one.
    EXPECT_EQ(LikeContaining("50%"), "%50\\%%");
    EXPECT_EQ(LikeStartingWith("A_B\\"), "A\\_B\\\\%");
    EXPECT_EQ(LikeStartingWith("Maria"), "Maria%");
}

TEST(OrderSearchRules, DayWindow) {
    // Plain digits give that many days. Text that is not wholly a number gives 730, and an empty
    // field gives 365.
    EXPECT_EQ(SearchDays("30"), 30);
    EXPECT_EQ(SearchDays("abc"), 730);
    EXPECT_EQ(SearchDays("12x"), 730);
    EXPECT_EQ(SearchDays(""), 365);
}

TEST(OrderSearchRules, StationAndNumberForms) {
    const QDate since(2025, 6, 10);
    // Fewer than two letters, or a letter after the two, gives no query. Two letters alone search
    // that station from the given date; two letters and a number find that order with no date
    // filter.
    EXPECT_FALSE(OrderNumberQuery("F", "A", since));
    EXPECT_FALSE(OrderNumberQuery("F", "ABX", since));

    const auto station = OrderNumberQuery("F", "AB", since);
    ASSERT_TRUE(station);
    EXPECT_TRUE(station->Sql.contains("DATAPEDIDO >= :DESDE"));
    EXPECT_EQ(station->Params.Value("ESTACAO"), "AB");
    EXPECT_EQ(station->Params.Value("DESDE").toDate(), since);

    const auto order = OrderNumberQuery("F", "AB12", since);
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->Sql.contains("DATAPEDIDO"));
    EXPECT_EQ(order->Params.Value("ESTACAO"), "AB");
    EXPECT_EQ(order->Params.Value("NPEDIDO"), 12);
}

TEST(OrderSearchRules, ArrowMap) {
    using E = SearchEdit;
    struct Case {
        E from;
        int key;
        std::optional<E> to;
    };
    // Keys 38 and 40 cycle through client, patient and order number in opposite directions. Key 39
    // jumps from any of them to the days field, and other keys have no target.
    const Case cases[] = {
        {E::ClientName, 38, E::OrderNumber},  {E::ClientName, 40, E::PatientName},
        {E::PatientName, 38, E::ClientName},  {E::PatientName, 40, E::OrderNumber},
        {E::OrderNumber, 38, E::PatientName}, {E::OrderNumber, 40, E::ClientName},
        {E::ClientName, 39, E::Days},         {E::OrderNumber, 39, E::Days},
        {E::PatientName, 39, E::Days},        {E::ClientName, 37, std::nullopt},
        {E::ClientName, 13, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArrowTarget(c.from, c.key), c.to) << int(c.from) << " " << c.key;
    for (E edit : {E::ClientName, E::OrderNumber, E::PatientName})
        EXPECT_EQ(EditOfLastSearchWord(LastSearchWord(edit)), edit);
}

TEST(OrderColour, FrameworkColoursAreBlueGreenRed) {
    // The framework form keeps red in the lowest byte and blue in the highest, so red 0x12, green
    // 0x34, blue 0x56 reads 0x563412.
    EXPECT_EQ(ToTColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(ToQColor(0x563412), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(ToTColor(ToQColor(clNavy)), clNavy);
}
