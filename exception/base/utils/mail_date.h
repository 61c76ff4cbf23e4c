#pragma once

#include <ctime>
#include <string>

// Dates as the report and the mail headers write them: "Sat, 5 Dec 2026 14:30:00 +0100".
namespace zivovaduv {

// The zone of a local time's offset from universal time, in minutes: sign, two digits of
// hours, two of minutes ("+0530", "-0300", "+0000").
std::string FormatZoneText(long offsetMinutes);

// Local time Local (its tm_gmtoff gives the zone) with English day and month names.
std::string FormatMailDate(const std::tm& local);
// The moment When in the machine's local time.
std::string FormatMailDate(std::time_t when);
// Now in the machine's local time.
std::string CurrentMailDate();

}  // namespace zivovaduv
