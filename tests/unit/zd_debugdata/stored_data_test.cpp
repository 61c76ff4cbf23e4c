/*
 * Builds a small debug model into a block with BuildStoredDataBlock and reads it back with
 * TStoredDebugData::Parse. It checks what Lookup gives for each address: the innermost routine,
 * its unit and line, the routine start, and the routine it was inlined into. Further tests cover
 * names left enciphered when the pass phrase is not stored, the refusal of damaged or old blocks,
 * and the options image carried in the block. The name-splitting and line-offset helpers used for
 * reports are checked at the end.
 */
#include "exception/base/debugdata/stored_data.h"

#include <gtest/gtest.h>

#include <array>

#include "exception/base/crypto/base64.h"
#include "exception/base/crypto/tea.h"
#include "exception/base/debugdata/qualified_name.h"
#include "exception/base/debugdata/stored_data_writer.h"
#include "exception/base/debuginfo/byte_block.h"
#include "exception/base/options/module_options.h"
#include "exception/capture/stack/source_info.h"

namespace zivovaduv {
namespace {

// Two routines: "Post" at 0x1000-0x1040 with an inlined "Check" at 0x1010-0x1018 (called
// on line 11), and a routine with a 300-character name at 0x2000-0x2010. Lines start at
// 0x1000 (10), 0x1010 (30, in the header) and 0x1020 (12); 0x1030 has no line.
TStoredDebugModel Model() {
    TStoredDebugModel model;
    // Unit indexes used below: 0 is orders.cpp, 1 is orders.h.
    model.Units = {"orders.cpp", "orders.h"};
    model.Routines = {{0x1000, "velkoran::TOrders", "Post(int)", 9, 0, std::nullopt, 0, 0},
                      {0x1010, "velkoran::TOrders", "Check() const", 28, 1, 0, 11, 0},
                      {0x2000, "", std::string(300, 'x'), 40, 0, std::nullopt, 0, 0}};
    // Ranges are start, length and routine index, with an exclusive end. Post covers 0x1000-0x1010
    // and 0x1018-0x1040 around Check's 0x1010-0x1018, and the long name covers 0x2000-0x2010.
    model.Ranges = {{0x1000, 0x10, 0}, {0x1010, 0x8, 1}, {0x1018, 0x28, 0}, {0x2000, 0x10, 2}};
    model.Lines = {{0x1000, 10, 0}, {0x1010, 30, 1}, {0x1020, 12, 0}, {0x1030, 0, 0}};
    return model;
}

// The same pass phrase is set every time; storePassPhrase decides whether the phrase travels in
// the block, which the test of enciphered names shows is what lets names read back in plain.
TStoredDebugData Parse(bool storePassPhrase) {
    TStoredBlockSettings settings;
    settings.PassPhrase = "farmacia";
    settings.StorePassPhrase = storePassPhrase;
    auto data = TStoredDebugData::Parse(TByteBlock(BuildStoredDataBlock(Model(), settings)));
    EXPECT_TRUE(data.has_value());
    return std::move(*data);
}

TEST(StoredDebugData, LooksUpTheInnermostRoutineItsLineAndTheRoutineItWasInlinedInto) {
    const TStoredDebugData data = Parse(true);
    struct TCase {
        std::uint64_t Address;
        const char* Proc;  // nullptr: not found
        const char* Unit;
        std::uint32_t Line;
        std::uint64_t Start;
        std::uint32_t CallLine;  // the line of the routine inlined into; 0 when not inlined
    };
    const TCase cases[] = {
        {0x0FFF, nullptr, "", 0, 0, 0},
        {0x1000, "Post(int)", "orders.cpp", 10, 0x1000, 0},
        {0x1012, "Check() const", "orders.h", 30, 0x1010, 11},
        {0x1018, "Post(int)", "orders.h", 30, 0x1000, 0},
        {0x1024, "Post(int)", "orders.cpp", 12, 0x1000, 0},
        {0x1033, "Post(int)", "orders.cpp", 0, 0x1000, 0},
        {0x1040, nullptr, "", 0, 0, 0},
        {0x2010, nullptr, "", 0, 0, 0},
    };
    for (const TCase& test : cases) {
        const auto location = data.Lookup(test.Address);
        if (test.Proc == nullptr) {
            EXPECT_FALSE(location.has_value()) << std::hex << test.Address;
            continue;
        }
        ASSERT_TRUE(location.has_value()) << std::hex << test.Address;
        EXPECT_EQ(location->ProcName, test.Proc) << std::hex << test.Address;
        // Every found case lies in Post or Check; the long name, which has no class, is looked up
        // only after the loop.
        EXPECT_EQ(location->ClassName, "velkoran::TOrders");
        EXPECT_EQ(location->UnitName, test.Unit) << std::hex << test.Address;
        EXPECT_EQ(location->Line, test.Line) << std::hex << test.Address;
        EXPECT_EQ(location->RoutineStart, test.Start);
        if (test.CallLine == 0) {
            EXPECT_TRUE(location->InlinedInto.empty()) << std::hex << test.Address;
            continue;
        }
        // Check was inlined once, into Post, so the chain holds exactly one caller, reported at
        // the call line with Post's start and first line.
        ASSERT_EQ(location->InlinedInto.size(), 1u) << std::hex << test.Address;
        const TStoredLocation& caller = location->InlinedInto.front();
        EXPECT_EQ(caller.ProcName, "Post(int)");
        EXPECT_EQ(caller.UnitName, "orders.cpp");
        EXPECT_EQ(caller.Line, test.CallLine);
        EXPECT_EQ(caller.RoutineStart, 0x1000u);
        EXPECT_EQ(caller.FirstLine, 9u);
    }
    // The 300-character name comes back whole when the pass phrase is stored.
    EXPECT_EQ(data.Lookup(0x2004)->ProcName, std::string(300, 'x'));
    // A block whose settings leave the version alone reports 6006.
    EXPECT_EQ(data.DataVersion(), 6006);
}

// Without the stored phrase, a name shows as '?' followed by the Base64 of its enciphered bytes;
// deciphering those bytes with the same phrase through TEADecryptBuffer gives the plain name back.
TEST(StoredDebugData, NamesWithoutTheirPassPhraseShowTheirEncipheredBytes) {
    const TStoredDebugData data = Parse(false);
    const std::string shown = data.Lookup(0x1000)->ProcName;
    ASSERT_EQ(shown[0], '?');
    const std::string bytes = Base64DecodeString(shown.substr(1));
    TEAKey key;
    TEASetKey(key, "farmacia");
    std::string plain(bytes.size(), '\0');
    TEADecryptBuffer(key, bytes.data(), plain.data(), bytes.size());
    EXPECT_EQ(plain, "Post(int)");
    // A long name is stored in pieces, each shown on its own.
    const std::string longName = data.Lookup(0x2000)->ProcName;
    // The 300-character name shows as three such pieces, each with its own '?'.
    EXPECT_EQ(std::count(longName.begin(), longName.end(), '?'), 3);
}

TEST(StoredDebugData, RejectsDamagedOrOldBlocks) {
    std::vector<std::uint8_t> block = BuildStoredDataBlock(Model(), {});
    // The undamaged block parses, so each refusal below comes from its single change.
    EXPECT_TRUE(TStoredDebugData::Parse(TByteBlock(block)).has_value());
    auto truncated = block;
    truncated.pop_back();
    // Dropping the last byte is enough to refuse the block.
    EXPECT_FALSE(TStoredDebugData::Parse(TByteBlock(truncated)).has_value());
    auto badSignature = block;
    // Flipping one bit of the first byte breaks the signature.
    badSignature[0] ^= 1;
    EXPECT_FALSE(TStoredDebugData::Parse(TByteBlock(badSignature)).has_value());
    TStoredBlockSettings old;
    // 5999 is refused as too old, while the 602 below still parses.
    old.DataVersion = 5999;
    EXPECT_FALSE(
        TStoredDebugData::Parse(TByteBlock(BuildStoredDataBlock(Model(), old))).has_value());
    old.DataVersion = 602;  // read as 6002
    EXPECT_EQ(
        TStoredDebugData::Parse(TByteBlock(BuildStoredDataBlock(Model(), old)))->DataVersion(),
        6002);
}

// Options saved into OptionsImage come back unchanged, and LoadFromStream consumes the whole
// image, returning its full size. A block built without options has an empty image.
TEST(StoredDebugData, CarriesTheModulesOptions) {
    TZivovaDuvModuleOptions options("", false);
    options.SetEmailRecipients("suporte@farmacia.example");
    options.SetDialogType(3);
    TStoredBlockSettings settings;
    options.SaveToStream(settings.OptionsImage);
    const auto data = TStoredDebugData::Parse(TByteBlock(BuildStoredDataBlock(Model(), settings)));
    ASSERT_TRUE(data.has_value());
    TZivovaDuvModuleOptions loaded("", false);
    EXPECT_EQ(loaded.LoadFromStream(data->OptionsImage(), data->DataVersion()),
              settings.OptionsImage.size());
    EXPECT_EQ(loaded.EmailRecipients(), "suporte@farmacia.example");
    EXPECT_EQ(loaded.DialogType(), 3);
    EXPECT_TRUE(TStoredDebugData::Parse(TByteBlock(BuildStoredDataBlock(Model(), {})))
                    ->OptionsImage()
                    .empty());
}

// The split is at the last "::" outside angle brackets, parentheses and braces, so template
// arguments, the anonymous namespace and a lambda's own name stay in the class part. The '<' and
// '>' of operator names do not count as brackets.
TEST(QualifiedName, SplitsAtTheLastScopeOutsideBrackets) {
    const std::array<std::array<const char*, 3>, 7> cases = {{
        {"main", "", "main"},
        {"ns::TOrder::Post(int)", "ns::TOrder", "Post(int)"},
        {"std::vector<int, std::allocator<int> >::push_back(int const&)",
         "std::vector<int, std::allocator<int> >", "push_back(int const&)"},
        {"ns::C::operator<(ns::C const&) const", "ns::C", "operator<(ns::C const&) const"},
        {"ns::C::operator>>(std::istream&)", "ns::C", "operator>>(std::istream&)"},
        {"(anonymous namespace)::Fibonacci(int)", "(anonymous namespace)", "Fibonacci(int)"},
        {"f(int)::{lambda(int)#1}::operator()(int) const", "f(int)::{lambda(int)#1}",
         "operator()(int) const"},
    }};
    for (const auto& [name, scope, routine] : cases) {
        const TQualifiedName split = SplitQualifiedName(name);
        EXPECT_EQ(split.ClassName, scope) << name;
        EXPECT_EQ(split.ProcName, routine) << name;
    }
}

// For dotted source names, the part before the routine is a class unless it is the unit itself,
// matched regardless of case. So "Ufarman.AjustaDataEntrega" has no class, while
// "TDM2.PEDIDOSAfterPost" in UDM2.pas does; a single part is the routine alone.
TEST(SourceInfo, RoutineNamesOfDebugSourcesAndExports) {
    struct TCase {
        const char* Name;
        const char* Unit;
        const char* Class;
        const char* Proc;
    };
    const TCase dotted[] = {
        {"Ufarman.TForm1.BitBtn5Click", "Ufarman.pas", "TForm1", "BitBtn5Click"},
        {"Ufarman.AjustaDataEntrega", "ufarman.pas", "", "AjustaDataEntrega"},
        {"TDM2.PEDIDOSAfterPost", "UDM2.pas", "TDM2", "PEDIDOSAfterPost"},
        {"Finalization", "UDM2.pas", "", "Finalization"},
    };
    for (const TCase& test : dotted) {
        TZivovaDuvAddressInfo info;
        SplitSourceRoutineName(test.Name, test.Unit, info);
        EXPECT_EQ(info.ClassName, test.Class) << test.Name;
        EXPECT_EQ(info.ProcName, test.Proc) << test.Name;
    }
    // "@Unit@Class@Routine$..." gives the unit with ".pas", the class and the routine, dropping
    // the part after '$', and "Unit.Routine@8" drops its "@8". A plain name is a routine alone,
    // and a '?'-prefixed enciphered name gives nothing.
    const TCase exported[] = {
        {"@Unit1@TForm1@Button1Click$qqrp14System@TObject", "Unit1.pas", "TForm1", "Button1Click"},
        // "@@" becomes "_", which leaves a name of one part: nothing.
        {"@System@@LStrAsg$qqrv", "", "", ""},
        {"Unit1.Helper@8", "Unit1.pas", "", "Helper"},
        {"zd_fixture_square", "", "", "zd_fixture_square"},
        {"?Enciphered", "", "", ""},
    };
    for (const TCase& test : exported) {
        TZivovaDuvAddressInfo info;
        // The call reports success exactly when a routine name is expected.
        EXPECT_EQ(FillFromFunctionName(test.Name, info), *test.Proc != '\0') << test.Name;
        EXPECT_EQ(info.UnitName, test.Unit) << test.Name;
        EXPECT_EQ(info.ClassName, test.Class) << test.Name;
        EXPECT_EQ(info.ProcName, test.Proc) << test.Name;
    }
}

TEST(SourceInfo, LineOffsetCountsFromTheFirstLineAndIsNeverNegative) {
    static const std::uint8_t framed[8] = {0x55, 0x48, 0x89, 0xE5, 0x90, 0x90, 0x90, 0x90};
    static const std::uint8_t endbrFramed[8] = {0xF3, 0x0F, 0x1E, 0xFA, 0x55, 0x48, 0x89, 0xE5};
    static const std::uint8_t frameless[8] = {0x48, 0x83, 0xEC, 0x08, 0x90, 0x90, 0x90, 0x90};
    // Passes each array's address as the routine's code, so LineOffset reads these eight bytes.
    const auto at = [](const std::uint8_t* code) { return reinterpret_cast<std::uintptr_t>(code); };
    EXPECT_EQ(LineOffset(14, 10, "Post", at(framed)), 4u);
    EXPECT_EQ(LineOffset(14, 10, "Post", at(endbrFramed)), 4u);
    EXPECT_EQ(LineOffset(14, 10, "Post", at(frameless)), 5u);
    EXPECT_EQ(LineOffset(14, 10, "Initialization", at(frameless)), 4u);
    EXPECT_EQ(LineOffset(14, 10, "Finalization", at(framed)), 5u);
    EXPECT_EQ(LineOffset(3, 10, "Post", at(framed)), 0u);
    EXPECT_EQ(LineOffset(14, 10, "", at(framed)), 0u);
}

}  // namespace
}  // namespace zivovaduv
