#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// The "Application" and "Exception" values of the report. No getter raises; what cannot be
// read is empty unless a fallback text is named.
namespace zivovaduv {

// When the library came up with the program.
std::string GetStartDateText();
// A module's file name without its folder, then " - (" + description + ")" when its version
// resource has one.
std::string ModuleNameWithDescription(const std::string& fileName);
// The main program's name and description.
std::string GetApplicationNameText();
// Every parameter after the program's name in double quotes, one blank between them.
std::string GetParametersText();
// The build time stamped into the main program, as a local mail date; empty when the
// program carries no stamp.
std::string GetCompilationDateText();
// Time since the library came up, up to Now.
std::string GetUpTimeText(std::time_t now);

// Name and description of the module holding the address; empty for 0.
std::string GetExceptionModuleText(std::uintptr_t address);
// Version of the module holding the address.
std::string GetExceptionModuleVersionText(std::uintptr_t address);

// The seconds-since-1970 build stamp from the bytes of a module's stamp section; 0 when
// they hold no such number.
std::time_t ParseBuildStamp(const std::string& bytes);
// Name of the ELF section holding the build stamp.
inline constexpr const char* kBuildStampSection = "ZDBUILDSTAMP";

}  // namespace zivovaduv
