#pragma once

#include <optional>
#include <string>
#include <string_view>

// Reads form values out of a returned HTML page, the way a browser would submit them. Tag,
// attribute and element names are matched ignoring case; values come back decoded.
namespace zivovaduv {

// Position of Needle in Haystack at or after From, ignoring the case of ASCII letters; npos
// when absent or Needle is empty.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// Replaces the named references the trackers' pages use (Latin-1 letters, "&amp;", "&quot;",
// "&lt;", "&gt;", "&nbsp;") and "&#NNN;" in one pass, so "&amp;lt;" becomes "&lt;".
std::string DecodeHTMLEntities(std::string_view text);

// The "value=" of the "input" whose name is Name.
std::optional<std::string> FindInputValue(std::string_view body, std::string_view name);
// The text between the named "textarea" and its closing tag.
std::optional<std::string> FindTextareaValue(std::string_view body, std::string_view name);
// The value of the option marked "selected" of the named "select", else of its first option.
std::optional<std::string> FindSelectedValue(std::string_view body, std::string_view name);
// The value of the option of the named "select" whose text is Text, else the selected one.
std::optional<std::string> FindOptionByText(std::string_view body, std::string_view name,
                                            std::string_view text);

}  // namespace zivovaduv
