#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exception/report/sysinfo/system_formats.h"

// The "User" and "Active Controls" values of the report. No getter raises.
namespace zivovaduv {

// The logon name of the process's user.
std::string GetUserIDText();
// The user's full name from the account's comment field; else the registered owner kept in
// the library's registry file.
std::string GetUserNameText();
// The e-mail address the user last gave in the send dialog.
std::string GetUserEmailText();
// The registered organisation kept in the library's registry file.
std::string GetCompanyText();
// The process's capabilities, ON when effective.
std::string GetPrivilegesText();

// The capabilities in Permitted, named, each enabled when it is in Effective (both bit sets
// as /proc/self/status writes them).
std::vector<TPrivilege> CapabilityPrivileges(std::uint64_t permitted, std::uint64_t effective);

// The focus recorded when the exception was caught, control characters squeezed.
std::string GetFormClassText();
std::string GetFormTextText();
std::string GetControlClassText();
std::string GetControlTextText();

}  // namespace zivovaduv
