#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the bug-tracker senders read out of a tracker's pages besides its forms.
namespace zivovaduv {

// The characters after Marker that follows the Occurrence-th (from 1) Anchor of Page (both
// found ignoring case), up to the first character that ends a link parameter. An empty
// Anchor starts at the page's start; empty when either is not there.
std::string ExtractAfter(std::string_view page, std::string_view anchor, int occurrence,
                         std::string_view marker);

// A report title "... - N] ..." with its occurrence counter N raised by one; a title without
// a counter stays as it is. None when N has reached Limit (0: no limit).
std::optional<std::string> RaisedTitleCounter(std::string_view title, std::int32_t limit);

}  // namespace zivovaduv
