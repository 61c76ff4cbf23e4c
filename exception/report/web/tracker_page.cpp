/*
 * Reads values out of a tracker page's text and raises the occurrence counter in a report title.
 * ExtractAfter searches ignoring case; RaisedTitleCounter rewrites the number found between " - "
 * and "]".
 */
#include "exception/report/web/tracker_page.h"

#include <charconv>

#include "exception/report/web/html_form.h"

namespace zivovaduv {

std::string ExtractAfter(std::string_view page, std::string_view anchor, int occurrence,
                         std::string_view marker) {
    std::size_t pos = 0;
    if (!anchor.empty()) {
        for (int found = 0; found < occurrence; ++found) {
            // Each further anchor is searched from one past the previous match, so overlapping
            // matches count; an occurrence of 0 or less starts at the page's start.
            pos = FindNoCase(page, anchor, found == 0 ? 0 : pos + 1);
            if (pos == std::string_view::npos) {
                return {};
            }
        }
    }
    pos = FindNoCase(page, marker, pos);
    if (pos == std::string_view::npos) {
        return {};
    }
    pos += marker.size();
    const std::size_t end = page.find_first_of("\"'&<> ;#", pos);
    // With no ending character, npos used as the length takes the rest of the page.
    return std::string(page.substr(pos, end == std::string_view::npos ? end : end - pos));
}

std::optional<std::string> RaisedTitleCounter(std::string_view title, std::int32_t limit) {
    std::string raised(title);
    const std::size_t dash = raised.find(" - ");
    const std::size_t close = dash == std::string::npos ? dash : raised.find(']', dash + 3);
    if (close != std::string::npos) {
        const std::string_view number = std::string_view(raised).substr(dash + 3, close - dash - 3);
        std::uint32_t counter = 0;
        const auto [end, error] =
            std::from_chars(number.data(), number.data() + number.size(), counter);
        // The number must fill the whole span and have fewer than ten digits; otherwise, as with "
        // - x]", the title comes back unchanged.
        if (error == std::errc() && end == number.data() + number.size() && number.size() < 10) {
            // With a limit of 5, a counter of 5 gives none and a counter of 4 becomes 5.
            if (limit != 0 && std::int64_t{counter} >= limit) {
                return std::nullopt;
            }
            raised.replace(dash + 3, close - dash - 3, std::to_string(std::uint64_t{counter} + 1));
        }
    }
    return raised;
}

}  // namespace zivovaduv
