#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

// The lines of one printout, as the layouts compose them, the preview shows them and the
// print file receives them. Lines are numbered from 1; each keeps at most 132 characters.
// The table never grows past 305 lines: a line appended to a full table is dropped, so an
// order of many items prints its first lines rather than overrunning the table.
class PrintLineTable {
  public:
    static constexpr int kCapacity = 305;
    static constexpr int kLineWidth = 132;

    void Clear() { lines_.clear(); }
    // False when the table was already full and the line was dropped.
    bool Append(const QString& line);
    // Replaces line `index` (1 to Count()).
    void SetLine(int index, const QString& line);

    int Count() const { return static_cast<int>(lines_.size()); }
    bool Full() const { return Count() >= kCapacity; }
    // Line `index`, 1 to Count().
    const QString& Line(int index) const { return lines_.at(index - 1); }
    const QStringList& Lines() const { return lines_; }

  private:
    QStringList lines_;
};

// The table of the last printout built in this run: the preview shows it and "Imprimir"
// hands over the file written from it.
PrintLineTable& PrintLines();

}  // namespace velkoran
