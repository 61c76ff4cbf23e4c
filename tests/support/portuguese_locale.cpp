#include "tests/support/portuguese_locale.h"

#include <QFile>
#include <QProcess>

namespace velkoran::testing {

bool MakePortugueseLocale(const QString& folder) {
    QProcess localedef;
    localedef.start("localedef", {"-i", "pt_BR", "-f", "UTF-8", folder + "/pt_BR.UTF-8"});
    return localedef.waitForFinished(60000) && QFile::exists(folder + "/pt_BR.UTF-8/LC_NUMERIC");
}

}  // namespace velkoran::testing
