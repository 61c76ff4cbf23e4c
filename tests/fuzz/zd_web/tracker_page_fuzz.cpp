#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exception/report/web/html_form.h"
#include "exception/report/web/tracker_page.h"

namespace {

constexpr std::string_view kLinkEnds = "\"'&<> ;#";

// Whether Found is the whole run up to a link's end that follows some Marker of the page.
// Runs of one length end at different link ends and so never overlap: the page is compared
// once at most, however many markers it repeats.
bool FollowsAMarker(std::string_view page, std::string_view marker, std::string_view found) {
    std::size_t end = 0;
    for (std::size_t pos = zivovaduv::FindNoCase(page, marker); pos != std::string_view::npos;
         pos = zivovaduv::FindNoCase(page, marker, pos + 1)) {
        const std::size_t start = pos + marker.size();
        // Markers come in order: a link's end still ahead serves the next ones too.
        if (end < start) {
            end = std::min(page.find_first_of(kLinkEnds, start), page.size());
        }
        if (end - start == found.size() && page.substr(start, found.size()) == found) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A tracker's page is outside data. A number read after a link's marker is a piece of the
// page right after that marker and holds no character that ends a link parameter. A title's
// counter grows by one digit at most, is refused only under a limit, and a title without
// " - " stays as it is.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zivovaduv;
    if (size < 1) {
        return 0;
    }
    const std::int32_t limit = data[0] % 4 == 0 ? 0 : data[0] * 40;
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    const struct {
        const char* Anchor;
        int Occurrence;
        const char* Marker;
    } links[] = {{"<td style=\"white-space: nowrap\">", 5, "show_bug.cgi?id="},
                 {"<td style=\"white-space: nowrap\">", 5, "ixBug="},
                 {"<td class=\"center\"><u><a title=\"open\">", 1, "bug_update_page.php?bug_id="},
                 {"", 1, "id="}};
    for (const auto& link : links) {
        const std::string found = ExtractAfter(page, link.Anchor, link.Occurrence, link.Marker);
        if (found.find_first_of(kLinkEnds) != std::string::npos ||
            (!found.empty() && !FollowsAMarker(page, link.Marker, found))) {
            std::abort();
        }
    }
    std::string_view rest = page;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view title = rest.substr(0, end);
        const auto raised = RaisedTitleCounter(title, limit);
        if ((!raised && limit == 0) || (raised && raised->size() > title.size() + 1) ||
            (raised && title.find(" - ") == std::string_view::npos && *raised != title)) {
            std::abort();
        }
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return 0;
}
