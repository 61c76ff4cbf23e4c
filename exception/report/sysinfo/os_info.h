#pragma once

#include <string>

// The "Operating System" values of the report. No getter raises.
namespace zivovaduv {

// The distribution's name from os-release; else the kernel's name and release.
std::string GetOSTypeText();
// The kernel release.
std::string GetOSBuildText();
// The kernel's build description, trimmed.
std::string GetOSUpdateText();
// The system's default locale; else the process's.
std::string GetOSLanguageText();
std::string GetOSCharsetText();

}  // namespace zivovaduv
