#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the report writes the computer's numbers, addresses and rights.
namespace zivovaduv {

// Bytes as whole megabytes, rounded half to even: "2048 Mb".
std::string FormatMemorySize(std::uint64_t bytes);
// Bytes as gigabytes with up to two decimals: "117.35 Gb", "2 Gb".
std::string FormatDiskSize(std::uint64_t bytes);
// An IPv4 address, most significant octet first, each octet three digits: "192.168.001.005".
std::string FormatIPAddress(std::uint32_t address);
// "ON" or "OFF" padded with blanks to 15 characters.
std::string FormatDHCP(bool enabled);
std::string FormatDisplayMode(int width, int height, int bitsPerPixel);

struct TPrivilege {
    std::string Name;
    bool Enabled = false;
};
// One line per privilege: the name padded to 31 characters (longer names whole), then
// " - ON" or " - OFF"; lines joined by CR LF.
std::string FormatPrivileges(const std::vector<TPrivilege>& privileges);

// The entries joined by " - ".
std::string JoinEntries(const std::vector<std::string>& entries);

}  // namespace zivovaduv
