/*
 * Reads and writes the file that carries the last order's health unit and prescriber into the next
 * order. Its share path is built from the site settings and the current station, then mapped to a
 * local path. Its lines match kColumns one to one, so the order of that array is the file's
 * format.
 */
#include "data/rules/previous_order_file.h"

#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "framework/client_dataset.h"
#include "platform/share_path.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFileInfo>

namespace velkoran {

namespace {

constexpr qsizetype kPathWidth = 88;
// Changing or reordering these names changes which line fills which column when files already
// written are read.
constexpr const char* kColumns[] = {"NOME", "CRM", "MEDICO", "CONSELHOPROFISSIONAL", "UFCONSELHO"};

}  // namespace

QString PreviousOrderSharePath() {
    return (QStringLiteral("\\\\") + Settings().CentralServerAddress + QStringLiteral("\\") +
            Settings().SharedFolderName + QStringLiteral("\\Interfac") + CurrentStation +
            QStringLiteral("\\PedidoAnt.txt"))
        .left(kPathWidth);
}

void ReadPreviousOrder(TClientDataSet& order) {
    const QString path = localPathOfShare(PreviousOrderSharePath());
    // No local path and an unreadable file are treated alike: the order is left untouched.
    const std::optional<QStringList> lines = path.isEmpty() ? std::nullopt : readAllLines(path);
    if (!lines)
        return;
    for (qsizetype i = 0; i < lines->size() && i < qsizetype(std::size(kColumns)); ++i)
        order.FieldByName(QLatin1String(kColumns[i])).SetAsString(lines->at(i));
}

bool WritePreviousOrder(const TClientDataSet& order) {
    const QString path = localPathOfShare(PreviousOrderSharePath());
    QStringList lines;
    for (const char* column : kColumns)
        lines << order.FieldByName(QLatin1String(column)).AsString();
    // The lines are gathered before this check; with no local path nothing is written and false is
    // returned.
    if (path.isEmpty())
        return false;
    // A station's work folder does not exist before its first files.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeLines(path, lines);
}

}  // namespace velkoran
