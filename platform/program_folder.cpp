/*
 * Gives the executable's folder, or a folder set in its place, always ending in "/"; the override
 * lives in a function-local static and is used whenever it is not empty.
 */
#include "platform/program_folder.h"

#include <QFileInfo>

namespace velkoran {

namespace {

QString& overridden() {
    static QString folder;
    return folder;
}

QString withSeparator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

QString ProgramFolder() {
    if (!overridden().isEmpty()) {
        return overridden();
    }
    // "/proc/self/exe" resolving to "/opt/app/bin/app" loses its last section and becomes
    // "/opt/app/bin/".
    return withSeparator(QFileInfo(QStringLiteral("/proc/self/exe"))
                             .canonicalFilePath()
                             .section(QLatin1Char('/'), 0, -2));
}

void setProgramFolder(const QString& folder) {
    overridden() = folder.isEmpty() ? QString() : withSeparator(folder);
}

}  // namespace velkoran
