#pragma once

#include <string>

#include "exception/report/text/report_data.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// The modules and processes tables; with LogOptions bit 16 clear, their empty sections.
std::string BuildModulesSection(const TZivovaDuvModuleOptions& options, const TReportData& data);
std::string BuildProcessesSection(const TZivovaDuvModuleOptions& options, const TReportData& data);

// "yyyy-mm-dd hh:nn:ss" in local time.
std::string FileDateText(std::time_t date);

}  // namespace zivovaduv
