#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The report's tables: columns as wide as their longest caption or cell, rows framed by "|".
//
//   Caption:
//   -----------------------
//   |Address |Module |Line|
//   -----------------------
//   |00401000|a.out  |12[3]|
namespace zivovaduv {

class TTextTable {
  public:
    // MinWidths, when given, holds a least width per column.
    explicit TTextTable(std::vector<std::string> captions, std::vector<std::size_t> minWidths = {});

    void AddRow(std::vector<std::string> cells);
    const std::vector<std::vector<std::string>>& Rows() const { return rows_; }

    std::size_t Width(std::size_t column) const { return widths_[column]; }
    // The sum of the column widths.
    std::size_t TotalWidth() const;
    // "|" + each cell padded to its column + "|" between and after, with CR LF.
    std::string Row(const std::vector<std::string>& cells) const;
    // Caption ":" CR LF, a rule of TotalWidth + Extra dashes, the header row and the rule again.
    std::string Start(std::string_view caption, std::size_t extra) const;

  private:
    std::vector<std::string> captions_;
    std::vector<std::size_t> widths_;
    std::vector<std::vector<std::string>> rows_;
};

// The caption of a section without content: caption ":" CR LF, a rule as long as that line
// and an empty line.
std::string EmptySection(std::string_view caption);

}  // namespace zivovaduv
