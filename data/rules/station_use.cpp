/*
 * Tracks which run of the program holds a station through a separate attachment whose session
 * context variable names the station, so the engine's monitoring tables show every live holder.
 * HoldStation opens that attachment and names the station on each connect, and ReleaseStationHold
 * drops it. StationHolder looks up the variable by its value, and MarkLeftByEndedRun combines an
 * attachment check with that lookup.
 */
#include "data/rules/station_use.h"

#include "data/modules/tdm.h"
#include "data/rules/sql_helpers.h"

namespace velkoran {

namespace {

void NameStation(TSQLConnection& connection, const QString& station) {
    // USER_SESSION variables last as long as the attachment, so the name disappears when the hold
    // closes or its run dies.
    connection.ExecuteValues(QStringLiteral("execute block (ESTACAO varchar(3) = ?) as begin "
                                            "rdb$set_context('USER_SESSION', 'VELKORAN_ESTACAO', "
                                            ":ESTACAO); end"),
                             {station});
}

}  // namespace

void HoldStation(TDM& dm, const QString& station) {
    TSQLConnection& hold = dm.StationHold;
    hold.Close();
    hold.Params = dm.SQLConnection1.Params;
    hold.KeepConnection = true;
    // The station is captured by value, so every reconnect names it again.
    hold.AfterConnect = [station](TSQLConnection& connection) { NameStation(connection, station); };
    hold.Open();
}

void ReleaseStationHold(TDM& dm) {
    // Cleared first, so no later open of StationHold names this station again.
    dm.StationHold.AfterConnect = nullptr;
    dm.StationHold.Close();
}

bool StationHeldByAnotherRun(TDM& dm, const QString& station) {
    return !StationHolder(dm, station).isEmpty();
}

QString StationHolder(TDM& dm, const QString& station) {
    TParams params;
    params.SetValue(QStringLiteral("ESTACAO"), station);
    const QVariant holder =
        QueryValue(dm.SQLQuery1,
                   QStringLiteral("select first 1 MON$ATTACHMENT_ID from MON$CONTEXT_VARIABLES "
                                  "where MON$VARIABLE_NAME = 'VELKORAN_ESTACAO' and "
                                  "MON$VARIABLE_VALUE = :ESTACAO"),
                   params);
    return holder.isNull() ? QString() : holder.toString();
}

QString StationHoldAttachment(TDM& dm) {
    TSQLQuery hold(&dm.StationHold, QStringLiteral("StationHoldAttachment"));
    return QueryValue(hold, QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"))
        .toString();
}

bool MarkLeftByEndedRun(TDM& dm, const QString& station, const QString& markingAttachment) {
    bool named = false;
    // " 42 " gives 42; an empty or non-numeric mark returns false before any query is run.
    const qlonglong attachment = markingAttachment.trimmed().toLongLong(&named);
    if (!named)
        return false;
    TParams params;
    params.SetValue(QStringLiteral("ANEXO"), attachment);
    const bool alive = QueryValue(dm.SQLQuery1,
                                  QStringLiteral("select count(*) from MON$ATTACHMENTS where "
                                                 "MON$ATTACHMENT_ID = :ANEXO"),
                                  params)
                           .toInt() > 0;
    return !alive && !StationHeldByAnotherRun(dm, station);
}

}  // namespace velkoran
