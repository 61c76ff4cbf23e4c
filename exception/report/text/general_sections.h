#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exception/base/options/customized_texts.h"
#include "exception/report/text/report_data.h"

namespace zivovaduv {

class TZivovaDuvModuleOptions;

// One row of the general part: a section caption, or a field with its value's place in
// TReportData::General and its visibility bit in ShowOptions (bit 0 of byte 0 is 0).
struct TGeneralRow {
    TZivovaDuvTextId Text;
    int Field = -1;  // -1 for a section
    int ShowBit = -1;
};

// The sections and fields in report order.
const std::vector<TGeneralRow>& GeneralRows();

// The visibility bit of the custom data section.
inline constexpr int kCustomDataShowBit = 47;

bool IsShowBitSet(const TZivovaDuvModuleOptions& options, int bit);

// "ZivovaDuv 6.0.6", an empty line and the general sections with the fields the options
// show; sections without a shown field are left out.
std::string BuildGeneralSections(const TZivovaDuvModuleOptions& options, const TReportData& data);

// A further section numbered after the general ones, text 91 with one field per pair.
std::string CustomDataSection(const TZivovaDuvModuleOptions& options,
                              const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace zivovaduv
