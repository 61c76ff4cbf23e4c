/*
 * Defines the session globals and two helpers over them: WorkFolder builds a path from
 * CurrentStation, and AccessGranted checks one right.
 */
#include "data/session/login_values.h"

#include "platform/cp1252.h"
#include "platform/program_folder.h"
#include "platform/text_file.h"

namespace velkoran {

QString UpperLoginName;
QString LoginName;
QString UserAccess;
QString CurrentUserName;
QString CurrentStation;
QString RememberedLoginName;

QString WorkFolder() {
    return findFileIgnoringCase(ProgramFolder() + QStringLiteral("Interfac") + CurrentStation) +
           QLatin1Char('/');
}

bool AccessGranted(const QString& access, const QString& upperLoginName, int position) {
    if (position < 1 || position > access.size() || upperLoginName.isEmpty()) {
        return false;
    }
    const auto code = [](QChar c) {
        return static_cast<unsigned char>(toCp1252(QStringView(&c, 1)).at(0));
    };
    // Example: for the name ANA, position 1 needs code 65 + 1 + 1 = 67, the letter C; the modulo
    // wraps codes past 255.
    return code(access[position - 1]) == (code(upperLoginName[0]) + position + 1) % 256;
}

}  // namespace velkoran
