#pragma once

#include <QString>

namespace velkoran {

// The external print program "TARVELO.EXE" of the program folder, started with the mode word
// "OM", the network path of the station's print file and the user's name (unquoted), the
// whole text cut to 255 characters.
QString PrintCommandLine(const QString& programFolder, const QString& server, const QString& share,
                         const QString& station, const QString& user);

// The order's flags once printed: the first position (printout due) blank, the rest kept.
QString PrintedFlags(const QString& vetf);

// Starts the print program for the current work-area order without waiting for it, then marks
// the order printed in DM2.PEDIDOS and enables its header fields again. A program that cannot
// be started is reported and leaves the order as it was; false then.
bool SendOrderToPrinter();

}  // namespace velkoran
