/*
 * Builds the report's fixed-width text tables. The constructor seeds each column's width from its
 * caption and minimum, AddRow widens columns to fit each row, and Row and Start pad to those
 * widths. Rows added after text has been taken can widen a column, and lines already produced
 * would then no longer line up.
 */
#include "exception/report/text/text_table.h"

#include <algorithm>
#include <numeric>

#include "exception/base/utils/strings.h"

namespace zivovaduv {

TTextTable::TTextTable(std::vector<std::string> captions, std::vector<std::size_t> minWidths)
    : captions_(std::move(captions)), widths_(captions_.size(), 0) {
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        // For example, caption "Line" (4 characters) with a minimum of 6 gives width 6, and a
        // minimum of 2 gives width 4.
        widths_[i] = std::max(captions_[i].size(), i < minWidths.size() ? minWidths[i] : 0);
    }
}

void TTextTable::AddRow(std::vector<std::string> cells) {
    // Extra cells are dropped and missing ones become empty, so each row holds exactly one cell
    // per caption.
    cells.resize(captions_.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        widths_[i] = std::max(widths_[i], cells[i].size());
    }
    rows_.push_back(std::move(cells));
}

std::size_t TTextTable::TotalWidth() const {
    return std::accumulate(widths_.begin(), widths_.end(), std::size_t{0});
}

std::string TTextTable::Row(const std::vector<std::string>& cells) const {
    std::string row = "|";
    // Room for the widths, one "|" per column, the leading "|" and CR LF.
    row.reserve(TotalWidth() + widths_.size() + 3);
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        row += PadRight(i < cells.size() ? cells[i] : std::string(), widths_[i]);
        row += '|';
    }
    row += "\r\n";
    return row;
}

std::string TTextTable::Start(std::string_view caption, std::size_t extra) const {
    const std::string rule(TotalWidth() + extra, '-');
    std::string header = Row(captions_);
    // Drops Row's trailing CR LF, because Start puts its own line break before the closing rule.
    header.resize(header.size() - 2);
    return std::string(caption) + ":\r\n" + rule + "\r\n" + header + "\r\n" + rule;
}

std::string EmptySection(std::string_view caption) {
    // The rule is one longer than the caption so that it also covers the ":"; "Modules" gives 8
    // dashes.
    return std::string(caption) + ":\r\n" + std::string(caption.size() + 1, '-') + "\r\n\r\n";
}

}  // namespace zivovaduv
