/*
 * Keeps a printout's lines, each cut to kLineWidth characters, in one table shared for the run.
 */
#include "ui/print/print_line_table.h"

namespace velkoran {

void PrintLineTable::Append(const QString& line) {
    lines_.append(line.left(kLineWidth));
}

void PrintLineTable::SetLine(int index, const QString& line) {
    lines_[index - 1] = line.left(kLineWidth);
}

PrintLineTable& PrintLines() {
    static PrintLineTable table;
    return table;
}

}  // namespace velkoran
