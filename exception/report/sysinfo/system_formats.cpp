/*
 * Turns raw byte counts, addresses, flags and privilege lists into the fixed text forms the report
 * prints; the functions share no state.
 */
#include "exception/report/sysinfo/system_formats.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

std::string FormatMemorySize(std::uint64_t bytes) {
    // nearbyint rounds in the current rounding mode, which by default is to nearest even: 1572864
    // bytes (1.5 MiB) gives "2 Mb", and 2.5 MiB gives "2 Mb" as well.
    const double megabytes = std::nearbyint(static_cast<double>(bytes) / 1048576.0);
    return std::to_string(static_cast<std::uint64_t>(megabytes)) + " Mb";
}

std::string FormatDiskSize(std::uint64_t bytes) {
    // Not printf: its decimal separator is the machine's (a comma under pt_BR), the report's
    // is always a point.
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1073741824.0,
                      std::chars_format::fixed, 2);
    // to_chars always writes two decimals. Trailing zeros and then a bare point are cut, so
    // 2147483648 bytes goes from "2.00" to "2", while 126000000000 bytes gives "117.35".
    std::string result(text, written.ptr);
    while (result.back() == '0') {
        result.pop_back();
    }
    if (result.back() == '.') {
        result.pop_back();
    }
    return result + " Gb";
}

std::string FormatIPAddress(std::uint32_t address) {
    char text[32];
    std::snprintf(text, sizeof text, "%03u.%03u.%03u.%03u", address >> 24, address >> 16 & 0xFF,
                  address >> 8 & 0xFF, address & 0xFF);
    return text;
}

std::string FormatDHCP(bool enabled) {
    return PadRight(enabled ? "ON" : "OFF", 15);
}

std::string FormatDisplayMode(int width, int height, int bitsPerPixel) {
    char text[64];
    std::snprintf(text, sizeof text, "%d x %d, %d bit", width, height, bitsPerPixel);
    return text;
}

std::string FormatPrivileges(const std::vector<TPrivilege>& privileges) {
    std::string text;
    for (const TPrivilege& privilege : privileges) {
        if (!text.empty()) {
            // Separators go only between lines, so the text has no trailing CR LF, and an empty
            // list gives an empty text.
            text += "\r\n";
        }
        text += PadRight(privilege.Name, 31) + (privilege.Enabled ? " - ON" : " - OFF");
    }
    return text;
}

std::string JoinEntries(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries) {
        if (!text.empty()) {
            text += " - ";
        }
        text += entry;
    }
    return text;
}

}  // namespace zivovaduv
