// The stored data of a program answer every address of its line table as addr2line answers
// it from the program's DWARF data (the innermost routine, inlined ones included, its
// source file and line), also once the program is stripped.
#include <elfutils/libdw.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "exception/base/debugdata/frame_set_up.h"
#include "exception/base/debugdata/stored_data.h"
#include "exception/base/debuginfo/byte_block.h"
#include "exception/base/debuginfo/elf_section.h"
#include "tests/support/file_text.h"
#include "tests/unit/zd_debuginfo/temp_folder.h"
#include "tools/debugdata/code_bytes.h"

namespace zivovaduv {
namespace {

struct TAnswer {
    std::string Function;
    std::string File;  // without folder
    std::string Line;
    bool operator==(const TAnswer&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TAnswer& answer) {
    return out << answer.Function << " @ " << answer.File << ":" << answer.Line;
}

std::set<Dwarf_Addr> LineTableAddresses(const std::string& program) {
    std::set<Dwarf_Addr> addresses;
    const int descriptor = open(program.c_str(), O_RDONLY);
    Dwarf* dwarf = dwarf_begin(descriptor, DWARF_C_READ);
    Dwarf_Off offset = 0;
    Dwarf_Off next = 0;
    size_t headerSize = 0;
    while (dwarf != nullptr &&
           dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines = nullptr;
        size_t count = 0;
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) != nullptr &&
            dwarf_getsrclines(&unit, &lines, &count) == 0) {
            for (size_t i = 0; i < count; ++i) {
                Dwarf_Line* line = dwarf_onesrcline(lines, i);
                Dwarf_Addr address = 0;
                bool end = false;
                if (dwarf_lineaddr(line, &address) == 0 && dwarf_lineendsequence(line, &end) == 0 &&
                    !end) {
                    addresses.insert(address);
                }
            }
        }
        offset = next;
    }
    dwarf_end(dwarf);
    close(descriptor);
    return addresses;
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// addr2line's answers for each address: the innermost routine and its line, then each routine
// it was inlined into, at the line of the call.
std::map<Dwarf_Addr, std::vector<TAnswer>> Addr2Line(const std::string& program,
                                                     const std::set<Dwarf_Addr>& addresses,
                                                     const fixtures::TTempFolder& folder) {
    // addr2line settles the name of a routine that has no linkage name at its first lookup;
    // the second round of the same addresses gives the settled names.
    std::ostringstream list;
    for (int round = 0; round < 2; ++round) {
        for (const Dwarf_Addr address : addresses) {
            list << std::hex << "0x" << address << "\n";
        }
    }
    const std::string input = folder.Write("addresses", list.str());
    const std::string command = "addr2line -a -f -C -i -e '" + program + "' < '" + input + "'";
    FILE* pipe = popen(command.c_str(), "r");
    std::map<Dwarf_Addr, std::vector<TAnswer>> answers;
    std::vector<std::string> lines;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        std::string line(buffer);
        line.erase(line.find_last_not_of('\n') + 1);
        lines.push_back(line);
    }
    if (pipe != nullptr) {
        pclose(pipe);
    }
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
        if (lines[i].rfind("0x", 0) != 0) {
            continue;
        }
        const Dwarf_Addr address = std::stoull(lines[i], nullptr, 16);
        std::vector<TAnswer> chain;
        for (size_t at = i + 1; at + 1 < lines.size() && lines[at].rfind("0x", 0) != 0; at += 2) {
            std::string where = lines[at + 1];
            where = where.substr(0, where.find(" (discriminator"));
            const size_t colon = where.rfind(':');
            chain.push_back({lines[at], BaseName(where.substr(0, colon)), where.substr(colon + 1)});
        }
        answers[address] = chain;
    }
    return answers;
}

TAnswer AnswerOf(const TStoredLocation& location) {
    const std::string function = location.ClassName.empty()
                                     ? location.ProcName
                                     : location.ClassName + "::" + location.ProcName;
    if (location.Line == 0) {
        return {function.empty() ? "??" : function, "??", "?"};
    }
    return {function.empty() ? "??" : function, location.UnitName, std::to_string(location.Line)};
}

// The stored data's answers as addr2line gives them: the innermost routine, then each one it
// was inlined into.
std::vector<TAnswer> StoredAnswers(const TStoredDebugData& data, Dwarf_Addr address) {
    const auto location = data.Lookup(address);
    if (!location) {
        return {{"??", "??", "0"}};
    }
    std::vector<TAnswer> answers = {AnswerOf(*location)};
    for (const TStoredLocation& caller : location->InlinedInto) {
        answers.push_back(AnswerOf(caller));
    }
    return answers;
}

// libdw's source file of the address. addr2line names the unit's main file instead of the
// row's own file for the first rows of some compiler-made copies of a routine; there the
// line table itself (read by libdw) decides.
class TLineTable {
  public:
    explicit TLineTable(const std::string& program)
        : descriptor_(open(program.c_str(), O_RDONLY)),
          dwarf_(dwarf_begin(descriptor_, DWARF_C_READ)) {}
    ~TLineTable() {
        dwarf_end(dwarf_);
        close(descriptor_);
    }

    std::string FileAt(Dwarf_Addr address) const {
        Dwarf_Die unit;
        if (dwarf_ == nullptr || dwarf_addrdie(dwarf_, address, &unit) == nullptr) {
            return std::string();
        }
        Dwarf_Line* line = dwarf_getsrc_die(&unit, address);
        const char* file = line != nullptr ? dwarf_linesrc(line, nullptr, nullptr) : nullptr;
        return file != nullptr ? BaseName(file) : std::string();
    }

  private:
    int descriptor_;
    Dwarf* dwarf_;
};

// The part of a routine the compiler moved out of line (its cleanups, when a trapping
// instruction may throw) is the routine's own code; addr2line names it by its symbol.
bool SameRoutine(const std::string& given, const std::string& kept) {
    constexpr std::string_view kColdPart = ".cold";
    return given == kept ||
           (given.ends_with(kColdPart) && given.substr(0, given.size() - kColdPart.size()) == kept);
}

void ExpectAgreement(const std::string& program,
                     const std::map<Dwarf_Addr, std::vector<TAnswer>>& expected) {
    const TLineTable lineTable(LINES_FIXTURE);
    const auto block = ReadElfSection(program, "ELDATA");
    ASSERT_TRUE(block.has_value()) << program;
    const auto data = TStoredDebugData::Parse(TByteBlock(*block));
    ASSERT_TRUE(data.has_value());
    size_t mismatches = 0;
    for (const auto& [address, chain] : expected) {
        const std::vector<TAnswer> storedChain = StoredAnswers(*data, address);
        const TAnswer& answer = chain.front();
        const TAnswer& stored = storedChain.front();
        TAnswer settled = answer;
        if (settled.File != stored.File && lineTable.FileAt(address) == stored.File) {
            settled.File = stored.File;
        }
        // Code without a line (a landing pad the compiler adds for a trapping instruction)
        // has no source position, whichever file addr2line names with it.
        if (settled.Line == "?") {
            settled.File = "??";
        }
        if (SameRoutine(settled.Function, stored.Function)) {
            settled.Function = stored.Function;
        }
        if (stored != settled && ++mismatches <= 20) {
            ADD_FAILURE() << std::hex << "0x" << address << ": addr2line " << answer
                          << ", stored data " << stored;
        }
        // The routines the code was inlined into, each at the line of its call.
        if (stored == settled &&
            !std::equal(chain.begin() + 1, chain.end(), storedChain.begin() + 1, storedChain.end(),
                        [](const TAnswer& given, const TAnswer& kept) {
                            return SameRoutine(given.Function, kept.Function) &&
                                   given.File == kept.File && given.Line == kept.Line;
                        }) &&
            ++mismatches <= 20) {
            ADD_FAILURE() << std::hex << "0x" << address << ": addr2line inlined into "
                          << (chain.size() > 1 ? chain.back() : TAnswer{}) << " ("
                          << chain.size() - 1 << " levels), stored data "
                          << (storedChain.size() > 1 ? storedChain.back() : TAnswer{}) << " ("
                          << storedChain.size() - 1 << " levels)";
        }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << expected.size() << " addresses";
}

TEST(StoredDebugData, AgreesWithAddr2LineOnEveryLineTableAddressAlsoAfterStrip) {
    const std::string program = LINES_FIXTURE;
    const fixtures::TTempFolder folder;
    const std::set<Dwarf_Addr> addresses = LineTableAddresses(program);
    ASSERT_GT(addresses.size(), 500u);
    const auto expected = Addr2Line(program, addresses, folder);
    ASSERT_EQ(expected.size(), addresses.size());

    ExpectAgreement(program, expected);

    const std::string stripped = folder.File("stripped");
    ASSERT_EQ(std::system(("strip -o '" + stripped + "' '" + program + "'").c_str()), 0);
    ASSERT_FALSE(ReadElfSection(stripped, ".debug_info").has_value());
    ExpectAgreement(stripped, expected);
}

// The number of the first line of the fixture's source that holds Text; 0 when none does.
std::uint32_t FixtureLineOf(const std::string& text) {
    return velkoran::test::SourceLineOf("tests/unit/zd_debugdata/fixture/lines_fixture.cpp", text);
}

// A lambda's call operator has no declaration line of its own in the DWARF data; its routine
// starts where the lambda does, so that the report's offset counts the lines into the lambda.
// A routine that sets up no frame has its first line stored one more, as the lookup counts it
// one less.
TEST(StoredDebugData, ALambdasRoutineStartsWhereTheLambdaStarts) {
    const auto block = ReadElfSection(LINES_FIXTURE, "ELDATA");
    ASSERT_TRUE(block.has_value());
    elf_version(EV_CURRENT);
    const int descriptor = open(LINES_FIXTURE, O_RDONLY | O_CLOEXEC);
    Elf* elf = elf_begin(descriptor, ELF_C_READ, nullptr);
    const TCodeBytes code(elf);
    const auto data = TStoredDebugData::Parse(TByteBlock(*block));
    ASSERT_TRUE(data.has_value());
    const std::pair<std::string, std::uint32_t> lambdas[] = {
        {"Total() const::{lambda", FixtureLineOf("[](int sum, const auto& entry)")},
        {"main::{lambda", FixtureLineOf("const auto longestName = [&stocks]")},
    };
    std::set<std::string> seen;
    for (const Dwarf_Addr address : LineTableAddresses(LINES_FIXTURE)) {
        const auto location = data->Lookup(address);
        if (!location || !location->ProcName.starts_with("operator()")) {
            continue;
        }
        for (const auto& [name, first] : lambdas) {
            // The lambda's own class, not a template that takes it ("_Iter_comp_iter<...>").
            if (location->ClassName.find(name) != std::string::npos &&
                location->ClassName.ends_with('}')) {
                seen.insert(name);
                const auto start = code.At(location->RoutineStart);
                const std::uint32_t stored = start && CodeSetsUpFrame(*start) ? first : first + 1;
                EXPECT_EQ(location->FirstLine, stored) << std::hex << address;
                EXPECT_GE(location->Line, first) << std::hex << address;
            }
        }
    }
    elf_end(elf);
    close(descriptor);
    EXPECT_EQ(seen.size(), std::size(lambdas));
}

// The program itself is built with its stored debug data, and resolves its own entry.
TEST(StoredDebugData, TheProgramCarriesItsStoredDebugData) {
    const std::string program = VELKORAN_PROGRAM;
    const auto block = ReadElfSection(program, "ELDATA");
    ASSERT_TRUE(block.has_value());
    const auto data = TStoredDebugData::Parse(TByteBlock(*block));
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->NamesEnciphered());
    FILE* pipe = popen(("nm --defined-only '" + program + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Dwarf_Addr mainAddress = 0;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (std::string(line).ends_with(" T main\n")) {
            mainAddress = std::stoull(line, nullptr, 16);
        }
    }
    pclose(pipe);
    ASSERT_NE(mainAddress, 0u);
    const auto location = data->Lookup(mainAddress);
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->ProcName, "main");
    EXPECT_EQ(location->UnitName, "main.cpp");
    EXPECT_EQ(location->RoutineStart, mainAddress);
}

}  // namespace
}  // namespace zivovaduv
