#pragma once

#include "platform/exceptions.h"
#include "ui/print/print_line_table.h"

#include <QByteArray>
#include <QString>

namespace velkoran {

// The print file could not be written (folder missing, file locked, disk full).
class EInOutError : public Exception {
  public:
    using Exception::Exception;
};

// How a layout writes its lines to "PedItens.txt".
struct PrintFileForm {
    int margin = 0;       // blanks before each line (the margin setting's value)
    int marginLimit = 0;  // 100 for the roll layout, 120 for the page layout
    int lineLimit = 0;    // margin and line together: 232 for the roll, 252 for the page
    int finalFeed = 0;    // lines of one blank after the printout
    int copiesGap = 0;    // roll layout: above 0, each line is printed twice this far apart
};

inline constexpr int kRollMarginLimit = 100;
inline constexpr int kRollLineLimit = 232;
inline constexpr int kPageMarginLimit = 120;
inline constexpr int kPageLineLimit = 252;
inline constexpr int kCopiesGapLimit = 50;

// The bytes of the print file: each table line after the margin (twice, gap apart, in the
// two-copy form), then the final feed; Windows-1252, every line ended by CR LF. Control bytes
// inside the lines pass unchanged.
QByteArray PrintFileContents(const PrintLineTable& table, const PrintFileForm& form);

// Writes the file under a temporary name and renames it over `path`, so the print program
// never reads half a printout; the folder is made first when missing, as it is on a station's
// first printout. EInOutError, naming the folder, when it cannot be written.
void WritePrintFile(const QString& path, const PrintLineTable& table, const PrintFileForm& form);

// The station's print file, "PedItens.txt" in its work folder under the program folder.
QString PrintFilePath(const QString& programFolder, const QString& station);

}  // namespace velkoran
