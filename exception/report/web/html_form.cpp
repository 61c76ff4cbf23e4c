/*
 * Pulls form values out of an HTML page by scanning its text directly, without building a tree.
 * FindElement finds an opening tag by its name attribute through TagEnd and AttributeValue. The
 * public finders then read the value from that tag for an input, from the text up to the closing
 * tag for a textarea, or from the option list SelectOptions builds for a select. Every value they
 * return passes through DecodeHTMLEntities, and names are compared ignoring the case of ASCII
 * letters. Nothing is kept between calls.
 */
#include "exception/report/web/html_form.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

namespace {

using Entity = std::pair<std::string_view, char>;

// Turns a byte value into a char so the table can list byte values; where char is signed, values
// above 127 wrap to negative chars.
constexpr char L(int code) {
    return static_cast<char>(code);
}

// Pairs of reference name and single output byte, searched one by one by DecodeHTMLEntities; names
// are compared with ==, so case matters and "Auml" and "auml" are separate entries.
constexpr std::array<Entity, 66> kEntities{{
    {"Aacute", L(0xC1)}, {"Eacute", L(0xC9)}, {"Iacute", L(0xCD)}, {"Oacute", L(0xD3)},
    {"Uacute", L(0xDA)}, {"Yacute", L(0xDD)}, {"aacute", L(0xE1)}, {"eacute", L(0xE9)},
    {"iacute", L(0xED)}, {"oacute", L(0xF3)}, {"uacute", L(0xFA)}, {"yacute", L(0xFD)},
    {"Acirc", L(0xC2)},  {"Ecirc", L(0xCA)},  {"Icirc", L(0xCE)},  {"Ocirc", L(0xD4)},
    {"Ucirc", L(0xDB)},  {"acirc", L(0xE2)},  {"ecirc", L(0xEA)},  {"icirc", L(0xEE)},
    {"ocirc", L(0xF4)},  {"ucirc", L(0xFB)},  {"Agrave", L(0xC0)}, {"Egrave", L(0xC8)},
    {"Igrave", L(0xCC)}, {"Ograve", L(0xD2)}, {"Ugrave", L(0xD9)}, {"agrave", L(0xE0)},
    {"egrave", L(0xE8)}, {"igrave", L(0xEC)}, {"ograve", L(0xF2)}, {"ugrave", L(0xF9)},
    {"Auml", L(0xC4)},   {"Euml", L(0xCB)},   {"Iuml", L(0xCF)},   {"Ouml", L(0xD6)},
    {"auml", L(0xE4)},   {"euml", L(0xEB)},   {"iuml", L(0xEF)},   {"ouml", L(0xF6)},
    {"uuml", L(0xFC)},   {"yuml", L(0xFF)},   {"Atilde", L(0xC3)}, {"atilde", L(0xE3)},
    {"Otilde", L(0xD5)}, {"otilde", L(0xF5)}, {"aring", L(0xE5)},  {"Aring", L(0xC5)},
    {"Oslash", L(0xD8)}, {"oslash", L(0xF8)}, {"AElig", L(0xC6)},  {"aelig", L(0xE6)},
    {"Ntilde", L(0xD1)}, {"ntilde", L(0xF1)}, {"Ccedil", L(0xC7)}, {"ccedil", L(0xE7)},
    {"szlig", L(0xDF)},  {"THORN", L(0xDE)},  {"thorn", L(0xFE)},  {"ETH", L(0xD0)},
    {"eth", L(0xF0)},    {"amp", '&'},        {"quot", '"'},       {"lt", '<'},
    {"gt", '>'},         {"nbsp", ' '},
}};

// In the longest reference, "&#NNNNNN;", the ";" stands 8 characters after the "&".
constexpr std::size_t kSemicolonReach = 8;

// End of the tag starting at Start: the first ">" outside quotes, or the next "<" where a tag
// was left unclosed (the size when neither comes). Stopping at the next tag keeps a page of
// unclosed tags from being read to its end once for each of them.
std::size_t TagEnd(std::string_view body, std::size_t start) {
    // Holds the quote character of an open quoted value, or 0; a ">" inside quotes does not end
    // the tag.
    char quote = 0;
    for (std::size_t i = start; i < body.size(); ++i) {
        const char c = body[i];
        // The i > start test skips the "<" that opens this very tag; this test comes before the
        // quote handling, so a "<" inside a quoted value also ends the tag, as in <a title="x<y">.
        if (c == '<' && i > start) {
            return i;
        }
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return body.size();
}

// Where the text after a tag that ended at End starts: after its ">", or at the next tag.
std::size_t AfterTag(std::string_view body, std::size_t end) {
    // When the tag ended at the next "<" instead of a ">", the text starts right there and nothing
    // is skipped.
    return end < body.size() && body[end] == '>' ? end + 1 : end;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of attribute Name in the tag text, with or without quotes. The attribute must
// start a word, so "name=" does not match inside "username=".
std::optional<std::string> AttributeValue(std::string_view tag, std::string_view name) {
    char quote = 0;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        // Quoted values are skipped whole, so title="x name=y" cannot yield a match for name.
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            }
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // The match must follow a blank character, and position 0 is never a match; the name is
        // compared ignoring case.
        if (i == 0 || !IsBlank(tag[i - 1]) || !SameText(tag.substr(i, name.size()), name)) {
            continue;
        }
        std::size_t pos = i + name.size();
        while (pos < tag.size() && IsBlank(tag[pos])) {
            ++pos;
        }
        // A matching word with no "=" after it, such as a bare "name", is passed over and the
        // search goes on.
        if (pos >= tag.size() || tag[pos] != '=') {
            continue;
        }
        ++pos;
        while (pos < tag.size() && IsBlank(tag[pos])) {
            ++pos;
        }
        // A quoted value runs to the next matching quote, or to the end of the tag text when that
        // quote never comes.
        if (pos < tag.size() && (tag[pos] == '"' || tag[pos] == '\'')) {
            const std::size_t close = tag.find(tag[pos], pos + 1);
            return std::string(tag.substr(pos + 1, close == std::string_view::npos
                                                       ? std::string_view::npos
                                                       : close - pos - 1));
        }
        // An unquoted value ends at a blank or a ">": in value=abc> it is "abc".
        std::size_t end = pos;
        while (end < tag.size() && !IsBlank(tag[end]) && tag[end] != '>') {
            ++end;
        }
        return std::string(tag.substr(pos, end - pos));
    }
    return std::nullopt;
}

// True when Word stands as a whole attribute word: after a blank, and followed by the end, a
// blank, "=", ">" or "/". So " selected>" matches but "unselected" does not.
bool HasWord(std::string_view tag, std::string_view word) {
    for (std::size_t pos = FindNoCase(tag, word); pos != std::string_view::npos;
         pos = FindNoCase(tag, word, pos + 1)) {
        const bool startsWord = pos > 0 && IsBlank(tag[pos - 1]);
        const std::size_t after = pos + word.size();
        const bool endsWord = after >= tag.size() || IsBlank(tag[after]) || tag[after] == '=' ||
                              tag[after] == '>' || tag[after] == '/';
        if (startsWord && endsWord) {
            return true;
        }
    }
    return false;
}

struct Element {
    std::string_view Tag;   // from "<" to before ">"
    std::size_t After = 0;  // position after the tag's ">"
};

std::optional<Element> FindElement(std::string_view body, std::string_view tagName,
                                   std::string_view name) {
    // Only tags whose name is followed by a space are found: "<input " matches "<INPUT name=x" but
    // not "<input/>".
    const std::string opening = "<" + std::string(tagName) + " ";
    for (std::size_t pos = FindNoCase(body, opening); pos != std::string_view::npos;
         pos = FindNoCase(body, opening, pos + 1)) {
        const std::size_t end = TagEnd(body, pos);
        const std::string_view tag = body.substr(pos, end - pos);
        const std::optional<std::string> tagNameValue = AttributeValue(tag, "name");
        // The name attribute is decoded before it is compared, so name="a&amp;b" matches "a&b";
        // the first matching tag in the page wins.
        if (tagNameValue && SameText(DecodeHTMLEntities(*tagNameValue), name)) {
            return Element{tag, AfterTag(body, end)};
        }
    }
    return std::nullopt;
}

struct Option {
    std::string Value;
    std::string Text;
    bool Selected = false;
};

// The options of the named select; nullopt when the select is missing.
std::optional<std::vector<Option>> SelectOptions(std::string_view body, std::string_view name) {
    const std::optional<Element> select = FindElement(body, "select", name);
    if (!select) {
        return std::nullopt;
    }
    // Options are read only up to "</select", or to the end of the page when it is missing.
    std::size_t close = FindNoCase(body, "</select", select->After);
    if (close == std::string_view::npos) {
        close = body.size();
    }
    const std::string_view inner = body.substr(select->After, close - select->After);
    std::vector<Option> options;
    for (std::size_t pos = FindNoCase(inner, "<option"); pos != std::string_view::npos;
         pos = FindNoCase(inner, "<option", pos + 1)) {
        const std::size_t end = TagEnd(inner, pos);
        const std::string_view tag = inner.substr(pos, end - pos);
        Option option;
        const std::size_t textStart = AfterTag(inner, end);
        // The option text runs to the next "<" and is trimmed and decoded: <option value=2> Two
        // </option> gives Text "Two" and Value "2".
        std::size_t textEnd = inner.find('<', textStart);
        if (textEnd == std::string_view::npos) {
            textEnd = inner.size();
        }
        option.Text = DecodeHTMLEntities(Trim(inner.substr(textStart, textEnd - textStart)));
        // An option without a value submits its text, as browsers do.
        const std::optional<std::string> value = AttributeValue(tag, "value");
        option.Value = value ? DecodeHTMLEntities(*value) : option.Text;
        option.Selected = HasWord(tag, "selected");
        options.push_back(std::move(option));
    }
    return options;
}

// The first option marked selected wins; with none marked, the first option; with no options at
// all, nullopt.
std::optional<std::string> SelectedOf(const std::vector<Option>& options) {
    for (const Option& option : options) {
        if (option.Selected) {
            return option.Value;
        }
    }
    if (options.empty()) {
        return std::nullopt;
    }
    return options.front().Value;
}

}  // namespace

// A From past the last possible start leaves the loop unrun, so the result is npos.
std::size_t FindNoCase(std::string_view haystack, std::string_view needle, std::size_t from) {
    if (needle.empty() || haystack.size() < needle.size()) {
        return std::string_view::npos;
    }
    // Each candidate start is compared with SameText, so the cost grows with the haystack size
    // times the needle size.
    for (std::size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        if (SameText(haystack.substr(i, needle.size()), needle)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Output is only appended and never scanned again, which is why a decoded "&" cannot start a new
// reference.
std::string DecodeHTMLEntities(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            result += text[i++];
            continue;
        }
        // Looking further for a ";" would read the rest of the text again for every "&".
        const std::size_t semicolon = text.substr(0, i + kSemicolonReach + 1).find(';', i + 1);
        if (semicolon != std::string_view::npos) {
            const std::string_view name = text.substr(i + 1, semicolon - i - 1);
            // A "&#" reference with up to six digits and a value below 256 becomes that single
            // byte; any other "#" name falls through to the table, finds no entry, and its "&" is
            // copied as plain text.
            if (name.size() > 1 && name[0] == '#') {
                const std::string_view digits = name.substr(1);
                // Six digits at most, so the number cannot overflow however long the name.
                bool numeric = digits.size() <= 6;
                int code = 0;
                for (std::size_t k = 0; numeric && k < digits.size(); ++k) {
                    numeric = std::isdigit(static_cast<unsigned char>(digits[k]));
                    code = code * 10 + (digits[k] - '0');
                }
                if (numeric && code < 256) {
                    result += static_cast<char>(code);
                    i = semicolon + 1;
                    continue;
                }
            }
            bool matched = false;
            for (const auto& [entity, character] : kEntities) {
                if (name == entity) {
                    result += character;
                    matched = true;
                    break;
                }
            }
            if (matched) {
                i = semicolon + 1;
                continue;
            }
        }
        // An unknown or unterminated reference keeps its "&", and scanning resumes with the next
        // character, so "&copy;" stays as it is.
        result += text[i++];
    }
    return result;
}

// Nullopt only when no input has that name; an input without a value attribute gives an empty
// string.
std::optional<std::string> FindInputValue(std::string_view body, std::string_view name) {
    const std::optional<Element> input = FindElement(body, "input", name);
    if (!input) {
        return std::nullopt;
    }
    return DecodeHTMLEntities(AttributeValue(input->Tag, "value").value_or(""));
}

std::optional<std::string> FindTextareaValue(std::string_view body, std::string_view name) {
    const std::optional<Element> area = FindElement(body, "textarea", name);
    if (!area) {
        return std::nullopt;
    }
    // The text between the tag and "</textarea" is decoded but not trimmed, and it runs to the end
    // of the page when the closing tag is missing.
    std::size_t close = FindNoCase(body, "</textarea", area->After);
    if (close == std::string_view::npos) {
        close = body.size();
    }
    return DecodeHTMLEntities(body.substr(area->After, close - area->After));
}

// Nullopt when the select is missing or has no options.
std::optional<std::string> FindSelectedValue(std::string_view body, std::string_view name) {
    const std::optional<std::vector<Option>> options = SelectOptions(body, name);
    return options ? SelectedOf(*options) : std::nullopt;
}

// Option texts are compared ignoring case; with no matching text, the choice falls back to the
// selected or first option.
std::optional<std::string> FindOptionByText(std::string_view body, std::string_view name,
                                            std::string_view text) {
    const std::optional<std::vector<Option>> options = SelectOptions(body, name);
    if (!options) {
        return std::nullopt;
    }
    for (const Option& option : *options) {
        if (SameText(option.Text, text)) {
            return option.Value;
        }
    }
    return SelectedOf(*options);
}

}  // namespace zivovaduv
