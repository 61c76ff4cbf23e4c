#include "exception/base/debuginfo/map_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "location_cases.h"
#include "map_fixture.h"

namespace zivovaduv {
namespace {

const std::string kUnit1Source = R"(C:\Work\My Project\Unit1.pas)";

const fixtures::TLocationCase kMapCases[] = {
    {0x014, "System", "System.Foo", 4, 10, 4, "System.pas"},
    // between two lines
    {0x124, "Unit1", "Unit1.TForm1.Button1Click", 4, 25, 4, kUnit1Source},
    {0x130, "Unit1", "Unit1.TForm1.Button1Click", 0x10, 27, 0, kUnit1Source},
    // the out-of-order pair at 0x12C was left out
    {0x12E, "Unit1", "Unit1.TForm1.Button1Click", 0xE, 26, 6, kUnit1Source},
    // before the unit's first line: the nearest public and line belong to System
    {0x110, "Unit1", "", 0, 0, 0, ""},
    {0x1BC, "Unit1", "Unit1.Initialization", 0xC, 12, 4, kUnit1Source},
    // a public of the data segment is not a routine
    {0x000, "System", "", 0, 0, 0, ""},
    // past the code
    {0x201, "", "", 0, 0, 0, ""},
};

TEST(MapScanner, AnswersUnitRoutineLineAndSourceForCodeOffsets) {
    for (const std::string& text : {std::string(fixtures::kMapText), fixtures::MapTextWithCrLf()}) {
        const TELMapScanner scanner(text);
        SCOPED_TRACE(text.find('\r') != std::string::npos ? "CR LF" : "LF");
        fixtures::ExpectLocations(scanner, kMapCases);
    }
}

TEST(MapScanner, KeepsCodeSizeUnitStartsAndCountsSkippedPairs) {
    const TELMapScanner scanner{std::string(fixtures::kMapText)};
    EXPECT_EQ(scanner.CodeSize(), 0x200u);
    EXPECT_EQ(scanner.LineNumberErrors(), 1u);
}

// A map without the "publics by name" list still has its publics by value and lines, and
// a malformed public ends only its own list.
TEST(MapScanner, ReadsLaterSectionsWhenOneIsMissingOrBroken) {
    const TELMapScanner scanner(
        "Detailed map of segments\n"
        " 0001:00000000 00000100 C=CODE S=.text G=(none) M=Main ACBP=A9\n"
        "  Address         Publics by Value\n"
        " 0001:00000010       Main.Run\n"
        " 0001:zz\n"
        " 0001:00000050       Main.Lost\n"
        "Line numbers for Main(Main.pas) segment .text\n"
        "     7 0001:00000010     8 0001:00000014\n");
    EXPECT_EQ(scanner.ProcNameFromAddr(0x60).Name, "Main.Run");
    EXPECT_EQ(scanner.LineNumberFromAddr(0x16).Line, 8u);
    EXPECT_EQ(scanner.SourceNameFromAddr(0x16), "Main.pas");
}

// The halving search needs publics in order of value; a list in another order is sorted.
TEST(MapScanner, FindsPublicsListedOutOfOrder) {
    const TELMapScanner scanner(
        "Detailed map of segments\n"
        " 0001:00000000 00000100 C=CODE S=.text G=(none) M=Main ACBP=A9\n"
        "  Address         Publics by Value\n"
        " 0001:00000040       Main.Third\n"
        " 0001:00000010       Main.First\n"
        " 0001:00000020       Main.Second\n");
    EXPECT_EQ(scanner.ProcNameFromAddr(0x14).Name, "Main.First");
    EXPECT_EQ(scanner.ProcNameFromAddr(0x24).Name, "Main.Second");
    EXPECT_EQ(scanner.ProcNameFromAddr(0x44).Name, "Main.Third");
}

TEST(MapScanner, TextWithoutMapSectionsAnswersNothing) {
    for (const char* text : {"", "\n\n", "Line numbers for", "Detailed map of segments\n 0001:"}) {
        const TELMapScanner scanner(text);
        EXPECT_EQ(scanner.ModuleNameFromAddr(0), "");
        EXPECT_EQ(scanner.LineNumberFromAddr(0).Line, 0u);
    }
}

}  // namespace
}  // namespace zivovaduv
