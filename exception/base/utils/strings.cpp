/*
 * Byte-wise text helpers that keep no state between calls; each takes string views and builds a
 * fresh result. FastReplaceAll does the substitution for HTMLEncode, PluralSuffix names the units
 * of TimeSpanToText, and the local ShiftLetters serves both case changes.
 */
#include "exception/base/utils/strings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zivovaduv {

namespace {

// Moves the 26 ASCII letters starting at From to the range starting at To.
std::string ShiftLetters(std::string_view text, char from, char to) {
    std::string result(text);
    for (char& c : result) {
        // Only bytes in [From, From + 26) move, so bytes above 127 fall outside the range whether
        // char is signed or not.
        if (c >= from && c < from + 26) {
            c = static_cast<char>(c - from + to);
        }
    }
    return result;
}

}  // namespace

std::string SqueezeControlChars(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool inRun = false;
    for (char c : text) {
        // The unsigned cast keeps bytes 128 and up out of the control range; "a\r\n\tb" becomes "a
        // b".
        if (static_cast<unsigned char>(c) < 32) {
            if (!inRun) {
                result += ' ';
            }
            inRun = true;
        } else {
            result += c;
            inRun = false;
        }
    }
    return result;
}

std::string PadRight(std::string_view text, std::size_t width, char fill) {
    std::string result(text);
    if (result.size() < width) {
        result.append(width - result.size(), fill);
    }
    return result;
}

std::string PluralSuffix(std::string_view word, std::int64_t count) {
    std::string result(word);
    if (count >= 2) {
        result += 's';
    }
    return result;
}

std::string TimeSpanToText(double days) {
    // The small addend keeps a product that rounding leaves just under a whole second from
    // flooring one short; 93784 seconds splits into {1, 2, 3, 4}.
    const auto totalSeconds = static_cast<std::int64_t>(std::floor(days * 86400.0 + 1e-6));
    const std::int64_t parts[] = {totalSeconds / 86400, totalSeconds / 3600 % 24,
                                  totalSeconds / 60 % 60, totalSeconds % 60};
    const char* const words[] = {"day", "hour", "minute", "second"};
    std::string result;
    for (int i = 0; i < 4; ++i) {
        // Zero days, hours or minutes are skipped; seconds always end the text.
        if (i < 3 && parts[i] <= 0) {
            continue;
        }
        result += std::to_string(parts[i]) + ' ' + PluralSuffix(words[i], parts[i]);
        if (i < 3) {
            result += ", ";
        }
    }
    return result;
}

std::vector<std::string> SplitString(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        // At the end, End is npos and substr keeps the rest; "a,,b" split at "," gives "a", "",
        // "b".
        pieces.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return pieces;
        }
        start = end + 1;
    }
}

std::string FastReplaceAll(std::string_view text, std::string_view find,
                           std::string_view replacement) {
    // An empty Find would match at Start forever without advancing.
    if (find.empty()) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t hit = text.find(find); hit != std::string_view::npos;
         hit = text.find(find, start)) {
        result.append(text, start, hit - start);
        result.append(replacement);
        start = hit + find.size();
    }
    result.append(text, start);
    return result;
}

std::string HTMLEncode(std::string_view text) {
    // The order matters: the ampersand goes first so the entities added later stay whole.
    std::string result = FastReplaceAll(text, "&", "&amp;");
    result = FastReplaceAll(result, "\"", "&quot;");
    result = FastReplaceAll(result, "'", "&#039;");
    result = FastReplaceAll(result, "<", "&lt;");
    result = FastReplaceAll(result, ">", "&gt;");
    // Only pairs of blanks change, so three blanks become two entities and a blank; a lone LF
    // gains no break.
    result = FastReplaceAll(result, "  ", "&nbsp;&nbsp;");
    return FastReplaceAll(result, "\r\n", "<br>\r\n");
}

std::string ExpandEnvironmentVars(std::string_view text) {
    std::string result;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('%', pos);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        result.append(text, pos, open - pos);
        // In "50% of %HOME%" the first pair encloses " of ", an unknown name, so "50% of " is kept
        // and the next search starts at the percent sign before HOME.
        const std::string name(text.substr(open + 1, close - open - 1));
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value != nullptr) {
            result += value;
            pos = close + 1;
        } else {
            // An unknown name stays as written; its closing percent sign may open the next
            // reference.
            result.append(text, open, close - open);
            pos = close;
        }
    }
    // Text after the last reference, or from an unmatched percent sign on, is copied unchanged.
    result.append(text, pos);
    return result;
}

std::string UpperCase(std::string_view text) {
    return ShiftLetters(text, 'a', 'A');
}

std::string LowerCase(std::string_view text) {
    return ShiftLetters(text, 'A', 'a');
}

std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    // Every byte up to the blank counts as white space; the cast keeps bytes 128 and up.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return std::string(text.substr(first, last - first));
}

bool SameText(std::string_view a, std::string_view b) {
    // Compared in place: the page readers call this at every position of a large answer.
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string IntToHex(std::uint64_t value, int digits) {
    char buffer[32];
    // A value wider than Digits keeps all its digits; IntToHex(255, 4) gives "00FF".
    std::snprintf(buffer, sizeof buffer, "%0*llX", digits, static_cast<unsigned long long>(value));
    return buffer;
}

}  // namespace zivovaduv
