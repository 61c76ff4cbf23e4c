/*
 * Checks ReadElfSection, MapElfSection and FindElfSection against ELF files built by
 * TElfFileWriter. In the table-driven test, both the copying reader and the mapping reader must
 * return the JCLDEBUG section's exact bytes, or both must return nothing. Nothing comes back for
 * names that only share a prefix, cut-off or big-endian files, non-ELF or empty files, sections
 * with no file bytes and missing files. A second test gives FindElfSection a reader over a byte
 * vector. It shows that a section whose size runs past the file end is refused, while a later
 * section is still found.
 */
#include "exception/base/debuginfo/elf_section.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "elf_file_writer.h"
#include "temp_folder.h"

namespace zivovaduv {
namespace {

const std::vector<uint8_t> kData = {'J', 'D', 'B', 'G', 1, 2, 3};

std::vector<uint8_t> ModuleWith(const std::string& name) {
    return fixtures::TElfFileWriter()
        .Section(".text", {0x90, 0x90, 0xC3})
        .EmptySection(".bss", 64)
        .Section(name, kData)
        .Section(".comment", {'x', 0})
        .Build();
}

TEST(ElfSection, ReadsTheSectionWithExactlyThatName) {
    const fixtures::TTempFolder folder;
    struct TCase {
        const char* What;
        std::vector<uint8_t> File;
        bool Found;
    };
    std::vector<uint8_t> truncated = ModuleWith("JCLDEBUG");
    // Dropping the last byte cuts the final section header, which sits at the file end.
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> bigEndian = ModuleWith("JCLDEBUG");
    // Byte 5 is the ELF data-encoding byte, and 2 marks big-endian.
    bigEndian[5] = 2;
    const TCase cases[] = {
        {"named section", ModuleWith("JCLDEBUG"), true},
        {"named section past the first page",
         fixtures::TElfFileWriter()
             .Section(".text", std::vector<uint8_t>(5000, 0x90))
             .Section("JCLDEBUG", kData)
             .Build(),
         true},
        {"longer name", ModuleWith("JCLDEBUG2"), false},
        {"shorter name", ModuleWith("JCLDEBU"), false},
        {"section headers cut off", truncated, false},
        {"big-endian file", bigEndian, false},
        {"no ELF file", std::vector<uint8_t>(200, 'x'), false},
        {"empty file", {}, false},
        {"section without file bytes",
         fixtures::TElfFileWriter().EmptySection("JCLDEBUG", 1 << 20).Build(), false},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.What);
        const std::string file = folder.Write("module", test.File);
        const auto section = ReadElfSection(file, "JCLDEBUG");
        EXPECT_EQ(section.has_value(), test.Found);
        if (section) {
            EXPECT_EQ(*section, kData);
        }
        // Mapped, the section's bytes start where they do in the file, whatever its page.
        const auto mapped = MapElfSection(file, "JCLDEBUG");
        EXPECT_EQ(mapped.has_value(), test.Found);
        if (mapped) {
            EXPECT_EQ(std::vector<uint8_t>(mapped->Bytes().begin(), mapped->Bytes().end()), kData);
        }
    }
    EXPECT_FALSE(ReadElfSection(folder.File("missing"), "JCLDEBUG"));
    EXPECT_FALSE(MapElfSection(folder.File("missing"), "JCLDEBUG"));
}

// A section whose size reaches past the file end is not read, nor is memory taken for it.
TEST(ElfSection, SectionPastTheFileEndIsNotRead) {
    std::vector<uint8_t> file = ModuleWith("JCLDEBUG");
    // Reads the section-header offset from the file header at 0x28, where three bytes are enough
    // for these small files. Setting byte 6 of JCLDEBUG's size field to 0x7F then makes that size
    // about 0x7F << 48 bytes.
    const uint64_t table = file[0x28] | file[0x29] << 8 | file[0x2A] << 16;
    // Headers: null, .text, .bss, JCLDEBUG; the size field is 32 bytes into a header.
    file[table + 3 * 64 + 32 + 6] = 0x7F;
    // Reads only ranges wholly inside the vector. size - offset is computed only after offset <=
    // size has held, so it cannot wrap.
    const auto readAt = [&file](uint64_t offset, std::span<uint8_t> out) {
        if (offset > file.size() || out.size() > file.size() - offset) {
            return false;
        }
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
    EXPECT_FALSE(FindElfSection(file.size(), readAt, "JCLDEBUG"));
    // Only JCLDEBUG's header was changed, so .comment, whose header follows it, is still found.
    EXPECT_TRUE(FindElfSection(file.size(), readAt, ".comment"));
}

}  // namespace
}  // namespace zivovaduv
