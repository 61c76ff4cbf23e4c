#pragma once

#include <array>
#include <string_view>

// The words of every dialog, report caption and message of the library, by number.
namespace zivovaduv {

inline constexpr int kCustomizedTextCount = 158;

using TZivovaDuvTexts = std::array<std::string_view, kCustomizedTextCount>;

// The English defaults.
const TZivovaDuvTexts& DefaultCustomizedTexts();

// The page template of the web-server error page; the report goes where "<%HTML_TAG%>"
// stands.
std::string_view DefaultHTMLLayout();

}  // namespace zivovaduv
