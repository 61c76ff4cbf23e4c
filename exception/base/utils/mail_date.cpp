/*
 * Builds mail-style dates from a broken-down local time: English day and month abbreviations, then
 * a zone made from tm_gmtoff. The time_t and current-time forms convert through localtime_r and
 * end in the same formatter.
 */
#include "exception/base/utils/mail_date.h"

#include <cstdio>
#include <cstdlib>

namespace zivovaduv {

std::string FormatZoneText(long offsetMinutes) {
    const long magnitude = std::labs(offsetMinutes);
    char text[16];
    // Hours are taken modulo 100 so the zone has two digits; an offset of -330 minutes gives
    // magnitude 330, hours 5, minutes 30, and the text "-0530".
    std::snprintf(text, sizeof text, "%c%02ld%02ld", offsetMinutes < 0 ? '-' : '+',
                  magnitude / 60 % 100, magnitude % 60);
    return text;
}

std::string FormatMailDate(const std::tm& local) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[96];
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %s", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, FormatZoneText(local.tm_gmtoff / 60).c_str());
    return text;
}

std::string FormatMailDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    return FormatMailDate(local);
}

std::string CurrentMailDate() {
    return FormatMailDate(std::time(nullptr));
}

}  // namespace zivovaduv
