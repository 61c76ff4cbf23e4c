/*
 * Splits a demangled name at its last top-level "::" in one scan that counts bracket depth and
 * steps over operator symbols.
 */
#include "exception/base/debugdata/qualified_name.h"

namespace zivovaduv {

namespace {

constexpr std::string_view kOperator = "operator";

// Past the symbol of an operator name ("operator<", "operator()", "operator[]"), whose
// brackets must not count as nesting.
std::size_t SkipOperator(std::string_view name, std::size_t at) {
    // Only "()" and "[]" are taken as pairs; any other operator symbol is a run of these
    // characters, so "operator<<" skips both signs.
    at += kOperator.size();
    if (name.substr(at, 2) == "()" || name.substr(at, 2) == "[]") {
        return at + 2;
    }
    while (at < name.size() &&
           std::string_view("<>=!+-*/%^&|~,").find(name[at]) != std::string_view::npos) {
        ++at;
    }
    return at;
}

}  // namespace

TQualifiedName SplitQualifiedName(std::string_view name) {
    int depth = 0;
    std::size_t split = std::string_view::npos;
    std::size_t at = 0;
    while (at < name.size()) {
        // An operator name is recognized only at the start of a word, so an identifier that merely
        // ends in "operator" is scanned normally.
        const bool wordStart = at == 0 || name[at - 1] == ':' || name[at - 1] == ' ';
        if (wordStart && name.substr(at, kOperator.size()) == kOperator) {
            at = SkipOperator(name, at);
            continue;
        }
        switch (name[at]) {
            case '(':
            case '<':
            case '[':
            case '{':
                ++depth;
                break;
            case ')':
            case '>':
            case ']':
            case '}':
                --depth;
                break;
            case ':':
                // The last top-level "::" wins: in "ns::T<a::b>::Post(int)" the separator inside
                // the angle brackets is at depth 1 and is passed over, so the class is
                // "ns::T<a::b>".
                if (depth == 0 && name.substr(at, 2) == "::") {
                    split = at;
                    ++at;
                }
                break;
            default:
                break;
        }
        ++at;
    }
    if (split == std::string_view::npos) {
        return {std::string(), std::string(name)};
    }
    return {std::string(name.substr(0, split)), std::string(name.substr(split + 2))};
}

}  // namespace zivovaduv
