#include "app/login/station_mark.h"

#include "app/startup/startup_files.h"
#include "data/rules/station_use.h"
#include "framework/db_errors.h"
#include "platform/exceptions.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"

namespace velkoran {

namespace {

const QString kMarkFile = QStringLiteral("Em_Uso.txt");

}  // namespace

bool StationMarkIsStale(TDM& dm, const QString& station) {
    const std::optional<QString> attachment = readFirstLine(findFileIgnoringCase(
        ProgramFolder() + QStringLiteral("Interfac") + station + QLatin1Char('/') + kMarkFile));
    if (!attachment)
        return false;
    try {
        return MarkLeftByEndedRun(dm, station, *attachment);
    } catch (const EDatabaseError&) {
        return false;
    }
}

void NameRunOnStationMark(TDM& dm) {
    try {
        HandStationMarkTo(StationHoldAttachment(dm));
    } catch (const EDatabaseError&) {
        // Without its name the mark is only taken for a live run's, as before.
    }
}

void HandStationMarkTo(const QString& attachment) {
    try {
        WriteTextFile(WorkFolderFile(kMarkFile), {attachment});
    } catch (const Exception&) {
        // Without its name the mark is only taken for a live run's, as before.
    }
}

}  // namespace velkoran
