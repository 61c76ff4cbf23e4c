// Feeds arbitrary bytes to the Paradox table reader as "formafar.DB" of the alias's folder.
#include "data/modules/paradox_query.h"
#include "framework/db_errors.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// The reader leaves a document whose open failed half-way to leak, on purpose: the engine
// has already freed parts of it. Only that leak, the blocks the engine's new document and its
// open allocate, is let pass, so that fuzzing goes on to find the faults that matter.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:PX_new3\nleak:get_px_head\nleak:px_stream_new\nleak:px_strdup\nleak:px_read\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velkoran;
    static QTemporaryDir folder;
    static const bool ready = [] {
        SetAliasFolder(QStringLiteral("VLKRDADOS"), folder.path());
        return folder.isValid();
    }();
    if (!ready) {
        std::abort();
    }
    QFile file(folder.filePath(QStringLiteral("formafar.DB")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::abort();
    }
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    TParadoxQuery query(QStringLiteral("qryFormaFar"));
    query.DatabaseName = QStringLiteral("VLKRDADOS");
    query.TableName = QStringLiteral("formafar.DB");
    query.OrderBy = QStringLiteral("FORMAFARMA");
    try {
        query.Open();
    } catch (const EDatabaseError&) {
        // A file that is no table, or a damaged one, is refused; that is an answer.
    }
    return 0;
}
