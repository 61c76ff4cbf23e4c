// Feeds arbitrary bytes to the settings loader as the program folder's "VELKORAN.INI".
#include "app/settings/settings_loader.h"
#include "platform/program_folder.h"
#include "platform/scripted_prompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velkoran;
    static QTemporaryDir folder;
    // A recorder of this input's prompts only, so that a long run keeps its memory flat.
    ScriptedPrompts prompts;
    ScopedPrompts installed(prompts);
    static const bool ready = [] {
        setProgramFolder(folder.path() + '/');
        return folder.isValid();
    }();
    if (!ready) {
        std::abort();
    }
    QFile file(folder.filePath("VELKORAN.INI"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        LoadSettingsFile();
    } catch (const SettingsFileFatal&) {
        // An unusable file ends the program; that is an answer, not a crash.
    }
    return 0;
}
