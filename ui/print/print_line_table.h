#pragma once

#include <QString>
#include <QStringList>

namespace velkoran {

// The lines of one printout, as the layouts compose them, the preview shows them and the
// print file receives them. Lines are numbered from 1; each keeps at most 132 characters. The
// table grows with the printout: an order of many items prints whole, down to its totals and
// footer.
class PrintLineTable {
  public:
    static constexpr int kLineWidth = 132;

    void Clear() { lines_.clear(); }
    void Append(const QString& line);
    // Replaces line `index` (1 to Count()).
    void SetLine(int index, const QString& line);

    int Count() const { return static_cast<int>(lines_.size()); }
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
