#pragma once

#include <string>
#include <string_view>

// Edits of a finished report text by what the user typed into the dialogs.
namespace zivovaduv {

// Inserts Text as section Section with Caption right after the report's header part (the
// first line and its empty line), as one field named by the caption. False, and nothing
// inserted, when Text is empty.
bool InsertReportSection(std::string& report, int section, std::string_view caption,
                         std::string_view text);

// Replaces the value of the field line with key Key ("3.3"); false when the report has none.
bool ReplaceReportField(std::string& report, std::string_view key, std::string_view value);

}  // namespace zivovaduv
