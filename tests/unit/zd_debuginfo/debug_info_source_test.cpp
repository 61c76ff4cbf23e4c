/*
 * Tests that CreateDebugInfoSource picks a debug-info reader for a module from its sibling data
 * files and its own sections, and that the chosen source answers address lookups. Each case writes
 * a module and its .map, .tds or .jdbg siblings into a temporary folder, then reads back the unit
 * name at one code address. Because each kind of data names its unit differently, that name shows
 * which reader won. Map data wins over TD32, TD32 wins over JCL data, and a JCLDEBUG section in
 * the module wins over a .jdbg file. Damaged data is passed over.
 */
#include "exception/base/debuginfo/debug_info_source.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "elf_file_writer.h"
#include "exception/base/debuginfo/module_files.h"
#include "jcl_data_writer.h"
#include "map_fixture.h"
#include "td32_block_writer.h"
#include "temp_folder.h"

namespace zivovaduv {
namespace {

// The module's load address. kCode lies 0x1000 above it, and lookups use kCode plus a code offset.
constexpr uintptr_t kBase = 0x7F0000000000;
constexpr uintptr_t kCode = kBase + 0x1000;

// Each kind of data names its one unit differently, so the answer tells which was used.
std::vector<uint8_t> Td32Data() {
    return fixtures::TTd32BlockWriter()
        .Module("FromTd32", {{0x000, 0x100}})
        .Proc("@FromTd32@Run$qqrv", 0x010, 0x20)
        .Source("FromTd32.pas", {{{5, 0x010}, {6, 0x020}, {7, 0x030}}})
        .Build();
}

std::vector<uint8_t> JclData(const std::string& unit) {
    return fixtures::TJclDataWriter()
        .Unit(0x000, unit)
        .Routine(0x010, "Run")
        .Line(0x010, 5)
        .Line(0x020, 6)
        .Build();
}

std::string KindOf(const TELDebugInfoSource* source) {
    if (!source) {
        return "none";
    }
    // Offset 0x14 falls inside every fixture's routine starting at 0x10 (TD32's Run spans 0x10 to
    // 0x30), so any source built from them answers here. The result is dereferenced without a
    // check.
    return source->GetLocationInfo(kCode + 0x14)->UnitName;
}

TEST(DebugInfoSource, TakesMapThenTd32ThenJclData) {
    std::vector<uint8_t> badTd32 = Td32Data();
    badTd32.back() = 0x7F;  // trailing size beyond the block
    std::vector<uint8_t> badJcl = JclData("FromJdbg");
    // Flipping one bit breaks the checksum that Build writes by default, so this .jdbg must be
    // rejected.
    badJcl[40] ^= 1;
    // Sixty-four zero bytes have no ELF header, so no JCLDEBUG section can be found in this
    // module.
    const std::vector<uint8_t> plainModule(64, 0);
    const std::vector<uint8_t> moduleWithSection =
        fixtures::TElfFileWriter().Section("JCLDEBUG", JclData("FromSection")).Build();

    struct TCase {
        const char* What;
        std::vector<uint8_t> Module;
        std::map<std::string, std::vector<uint8_t>> Files;
        std::string Expected;
    };
    const std::vector<uint8_t> map(fixtures::kMapText.begin(), fixtures::kMapText.end());
    const TCase cases[] = {
        {"all three",
         plainModule,
         {{".map", map}, {".tds", Td32Data()}, {".jdbg", JclData("FromJdbg")}},
         "System"},
        {"TD32 and JCL",
         plainModule,
         {{".tds", Td32Data()}, {".jdbg", JclData("FromJdbg")}},
         "FromTd32"},
        {"bad TD32 and JCL",
         plainModule,
         {{".tds", badTd32}, {".jdbg", JclData("FromJdbg")}},
         "FromJdbg"},
        {"section before file", moduleWithSection, {{".jdbg", JclData("FromJdbg")}}, "FromSection"},
        {"bad JCL", plainModule, {{".jdbg", badJcl}}, "none"},
        {"nothing", plainModule, {}, "none"},
    };
    // Each case gets its own folder, so files from one case never reach the next.
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        const fixtures::TTempFolder folder;
        const std::string module = folder.Write("velkoran", test.Module);
        for (const auto& [extension, bytes] : test.Files) {
            folder.Write("velkoran" + extension, bytes);
        }
        std::unique_ptr<TELDebugInfoSource> source;
        // The return value says whether a source was created. The "none" cases expect false and a
        // null source.
        EXPECT_EQ(CreateDebugInfoSource(kBase, module, source), test.Expected != "none");
        EXPECT_EQ(KindOf(source.get()), test.Expected);
    }
}

TEST(DebugInfoSource, KeepsASourceThatIsAlreadySet) {
    const fixtures::TTempFolder folder;
    const std::string module = folder.Write("velkoran", std::vector<uint8_t>(64, 0));
    folder.Write("velkoran.tds", Td32Data());
    std::unique_ptr<TELDebugInfoSource> source = std::make_unique<TELDebugInfoTD32>(kBase, module);
    const TELDebugInfoSource* before = source.get();
    folder.Write("velkoran.map", fixtures::kMapText);
    // With a source already set, the call returns false and keeps that object, even though a .map
    // that would otherwise win now exists.
    EXPECT_FALSE(CreateDebugInfoSource(kBase, module, source));
    EXPECT_EQ(source.get(), before);
}

TEST(DebugInfoSource, AnswersLocationWithLinesFromTheRoutinesFirstLine) {
    const fixtures::TTempFolder folder;
    const std::string module = folder.Write("velkoran", std::vector<uint8_t>(64, 0));
    folder.Write("velkoran.map", fixtures::kMapText);
    std::unique_ptr<TELDebugInfoSource> source;
    ASSERT_TRUE(CreateDebugInfoSource(kBase, module, source));

    // Va is a code offset from kCode. Line and LineOffset are what the map's line data gives for
    // it.
    struct TCase {
        uint32_t Va;
        const char* Proc;
        uint32_t Line;
        uint32_t LineOffset;
    };
    const TCase cases[] = {
        {0x130, "Unit1.TForm1.Button1Click", 27, 2},
        {0x1A0, "Unit1.Helper", 32, 1},
        // no routine or line before the unit's first line
        {0x110, "", 0, 0},
        // the routine's start lies under line 90 of the routine before: not -78
        {0x1BC, "Unit1.Initialization", 12, 0},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Proc);
        const auto info = source->GetLocationInfo(kCode + test.Va);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->Address, kCode + test.Va);
        EXPECT_EQ(info->UnitName, "Unit1");
        EXPECT_EQ(info->ProcedureName, test.Proc);
        EXPECT_EQ(info->Line, test.Line);
        EXPECT_EQ(info->LineOffset, test.LineOffset);
        EXPECT_EQ(info->DebugInfo, source.get());
    }
    EXPECT_EQ(source->GetLocationInfo(kCode + 0x130)->SourceName,
              R"(C:\Work\My Project\Unit1.pas)");
    // These addresses must all give no answer: one past the last code byte, below the code start,
    // below the load address, zero, and 0x100000000 above kCode. The low 32 bits of that last one
    // equal kCode's, so an offset cut to 32 bits would wrongly land in range.
    for (uintptr_t outside :
         {kCode + 0x201, kCode - 1, kBase - 0x1000, uintptr_t{0}, kCode + 0x100000000}) {
        EXPECT_FALSE(source->GetLocationInfo(outside)) << std::hex << outside;
    }
}

TEST(DebugInfoSource, NamesDataFilesLikeTheModule) {
    // Only the last path component's extension is replaced. The dot in "app.d" is kept, and a name
    // without an extension just gains one.
    EXPECT_EQ(SiblingFileName("/opt/app/velkoran", ".map"), "/opt/app/velkoran.map");
    EXPECT_EQ(SiblingFileName("/opt/app/libzd.so", ".tds"), "/opt/app/libzd.tds");
    EXPECT_EQ(SiblingFileName("/opt/app.d/run", ".jdbg"), "/opt/app.d/run.jdbg");
}

}  // namespace
}  // namespace zivovaduv
