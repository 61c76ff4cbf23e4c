/*
 * Gets a folder ready to be the embedded engine's root and points the engine at it through
 * environment variables. The root receives a settings file, lock and character-set folders, a link
 * to the engine's message file, and copies of the character-set module and its settings, each
 * taken from the installed engine home. Files already present are kept as they are. The variables
 * are set only when every step succeeds.
 */
#include "framework/embedded_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>

namespace velkoran {

namespace {

const char kEngineHome[] = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char kSettings[] = "ServerMode = SuperClassic\n";

bool WriteSettings(const QString& path) {
    QFile file(path);
    // An existing file with exactly the expected text is left alone, so a complete root that
    // cannot be written still passes.
    if (file.exists() && file.open(QIODevice::ReadOnly) && file.readAll() == kSettings) {
        return true;
    }
    file.close();
    // The literal's terminating NUL is not written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(kSettings) == qint64(sizeof kSettings - 1);
}

// The engine's own file, in the root; the character-set module is copied, since through a
// link the engine does not register WIN1252.
bool Provide(const QString& root, const QString& name, bool copy) {
    const QString target = root + QLatin1Char('/') + name;
    // An existing target is kept, even when it differs from the engine's own file.
    if (QFileInfo::exists(target)) {
        return true;
    }
    const QString source = QLatin1String(kEngineHome) + QLatin1Char('/') + name;
    return copy ? QFile::copy(source, target) : QFile::link(source, target);
}

}  // namespace

bool PrepareEmbeddedEngine(const QString& root) {
    QDir dir;
    // The && chain stops at the first step that fails, and the remaining steps do not run.
    const bool complete = dir.mkpath(root + QStringLiteral("/lock")) &&
                          dir.mkpath(root + QStringLiteral("/intl")) &&
                          WriteSettings(root + QStringLiteral("/firebird.conf")) &&
                          Provide(root, QStringLiteral("firebird.msg"), false) &&
                          Provide(root, QStringLiteral("intl/libfbintl.so"), true) &&
                          Provide(root, QStringLiteral("intl/fbintl.conf"), true);
    if (!complete) {
        return false;
    }
    const QByteArray path = QFile::encodeName(QFileInfo(root).absoluteFilePath());
    setenv("FIREBIRD", path.constData(), 1);
    setenv("FIREBIRD_LOCK", (path + "/lock").constData(), 1);
    return true;
}

}  // namespace velkoran
