/*
 * Builds one-record TD32 blocks and checks which symbol kinds the parser keeps and with which
 * fields. Unknown kinds are skipped, and a record too short for its known kind makes the whole
 * block invalid.
 */
#include "exception/base/debuginfo/td32_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "td32_block_writer.h"

namespace zivovaduv {
namespace {

using testing::FieldsAre;
using testing::IsEmpty;

TEST(Td32Parser, KeepsOneSymbolPerReadRecordWithItsKindAndFields) {
    struct TCase {
        const char* What;
        std::function<void(fixtures::TTd32BlockWriter&)> Write;
        std::vector<TELSymbolInfo> Expected;
    };
    using W = fixtures::TTd32BlockWriter;
    // A bare record has a two-byte zero body, so every field it yields is zero.
    const auto bare = [](uint16_t kind) { return [kind](W& w) { w.Symbol(kind, {0, 0}); }; };
    // Each case adds only one name, so its name index is 1. Data keeps the segment passed in.
    // Procedures expect segment 0 and their length even though the writer places them in segment
    // 1.
    const auto data = [](uint16_t kind) {
        return [kind](W& w) { w.Data("Counter", 0x3456, 2, kind); };
    };
    // Field order: kind, name index, offset, segment, length.
    const TCase cases[] = {
        {"constant", bare(0x003), {{0x003, 0, 0, 0, 0}}},
        {"user type", bare(0x004), {{0x004, 0, 0, 0, 0}}},
        {"object name", bare(0x009), {{0x009, 0, 0, 0, 0}}},
        {"local data", data(0x201), {{0x201, 1, 0x3456, 2, 0}}},
        {"global data", data(0x202), {{0x202, 1, 0x3456, 2, 0}}},
        {"public", data(0x203), {{0x203, 1, 0x3456, 2, 0}}},
        {"local procedure",
         [](W& w) { w.Proc("Run", 0x120, 0x60, 0x204); },
         {{0x204, 1, 0x120, 0, 0x60}}},
        {"global procedure",
         [](W& w) { w.Proc("Run", 0x120, 0x60, 0x205); },
         {{0x205, 1, 0x120, 0, 0x60}}},
        {"with", bare(0x208), {{0x208, 0, 0, 0, 0}}},
        {"label", bare(0x209), {{0x209, 0, 0, 0, 0}}},
        {"virtual-table path", bare(0x20B), {{0x20B, 0, 0, 0, 0}}},
        {"unknown kind", bare(0x206), {}},
        {"unknown kind between two read ones",
         [](W& w) {
             w.Symbol(0x003, {});
             // The parser steps over an unknown kind by its length, so the procedure after it is
             // still read.
             w.Symbol(0x400, {1, 2, 3, 4, 5, 6});
             w.Proc("Run", 0x10, 0x20, 0x205);
         },
         {{0x003, 0, 0, 0, 0}, {0x205, 1, 0x10, 0, 0x20}}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        fixtures::TTd32BlockWriter writer;
        test.Write(writer);
        const TELTD32InfoParser parser(writer.Build());
        ASSERT_TRUE(parser.ValidData());
        // The sizes must match before Symbols() is indexed below.
        ASSERT_EQ(parser.Symbols().size(), test.Expected.size());
        for (size_t i = 0; i < test.Expected.size(); ++i) {
            const TELSymbolInfo& e = test.Expected[i];
            EXPECT_THAT(parser.Symbols()[i],
                        FieldsAre(e.Kind, e.NameIndex, e.Offset, e.Segment, e.Length));
        }
    }
}

TEST(Td32Parser, RefusesSymbolRecordsTooShortForTheirFields) {
    // Ten bytes is fewer than the 14 a data body needs or the 38 a procedure body needs.
    const std::vector<uint8_t> shortBody(10, 0);
    for (const uint16_t kind : {0x201, 0x202, 0x203, 0x204, 0x205}) {
        SCOPED_TRACE(kind);
        // The valid procedure written first is dropped too: a refused block keeps no symbols at
        // all.
        const TELTD32InfoParser parser(
            fixtures::TTd32BlockWriter().Proc("Run", 0x10, 0x20).Symbol(kind, shortBody).Build());
        EXPECT_FALSE(parser.ValidData());
        EXPECT_THAT(parser.Symbols(), IsEmpty());
    }
    // Unknown kinds are not checked against a length, so the same short body leaves the block
    // valid.
    const TELTD32InfoParser unknown(fixtures::TTd32BlockWriter().Symbol(0x400, shortBody).Build());
    EXPECT_TRUE(unknown.ValidData());
}

}  // namespace
}  // namespace zivovaduv
