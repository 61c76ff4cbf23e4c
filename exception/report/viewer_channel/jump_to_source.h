#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The record that asks a development environment's add-in to open a source line. It goes to
// local datagram sockets in the abstract namespace, "ZivovaDuv0" to "ZivovaDuv3".
namespace zivovaduv {

inline constexpr std::size_t kJumpToSourceRecordSize = 376;
using TJumpToSourceRecord = std::array<char, kJumpToSourceRecordSize>;

struct TJumpToSource {
    std::string Unit;
    std::string ClassName;
    std::string Procedure;
    std::int32_t Line = 0;
    std::int32_t Offset = -1;
    std::uint64_t LinkTime = 0;  // the module's link time as an 8-byte date-time value
};

// The line column of a call-stack row: "120[4]" gives line 120, offset 4; "120" offset -1.
void ParseCallStackLine(std::string_view column, std::int32_t& line, std::int32_t& offset);

TJumpToSourceRecord BuildJumpToSourceRecord(const TJumpToSource& jump);

// Writes the record to each of the four sockets that is bound; the number written to.
int SendJumpToSource(const TJumpToSourceRecord& record);

}  // namespace zivovaduv
