/*
 * Loads pxlib at run time with dlopen and fills a table with its routines, booting the library
 * once every one is found. Paradox() does the load on its first call and keeps the outcome in
 * function statics. Later calls reuse the filled table, or raise the same EDatabaseError again
 * without trying to load a second time.
 */
#include "data/modules/paradox_library.h"

#include "framework/db_errors.h"

#include <dlfcn.h>

#include <QString>

namespace velkoran {

namespace {

const char kLibrary[] = "libpx.so.0";

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    // dlsym gives an untyped pointer; the cast gives it the routine's own type.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Empty when the library and every routine were found; the loader's reason otherwise.
QString Load(ParadoxLibrary& px) {
    // RTLD_NOW resolves every symbol at load time, and RTLD_LOCAL keeps the library's symbols out
    // of later lookups. The handle is never closed, so the pointers stay valid for the whole run.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return QString::fromLocal8Bit(dlerror());
    // The boot routine is kept local, because only the load calls it.
    decltype(&::PX_boot) boot = nullptr;
    // The && chain stops at the first name that is missing, so dlerror then reports that name.
    const bool complete = Resolve(library, "PX_boot", boot) && Resolve(library, "PX_new", px.New) &&
                          Resolve(library, "PX_open_fp", px.OpenFile) &&
                          Resolve(library, "PX_close", px.Close) &&
                          Resolve(library, "PX_delete", px.Delete) &&
                          Resolve(library, "PX_get_num_fields", px.NumFields) &&
                          Resolve(library, "PX_get_fields", px.Fields) &&
                          Resolve(library, "PX_get_num_records", px.NumRecords) &&
                          Resolve(library, "PX_get_record", px.Record) &&
                          Resolve(library, "PX_get_data_alpha", px.DataAlpha) &&
                          Resolve(library, "PX_get_data_short", px.DataShort) &&
                          Resolve(library, "PX_get_data_long", px.DataLong) &&
                          Resolve(library, "PX_get_data_double", px.DataDouble);
    if (!complete)
        return QString::fromLocal8Bit(dlerror());
    // Booting happens only after every routine has been found.
    boot();
    return {};
}

}  // namespace

const ParadoxLibrary& Paradox() {
    // Value-initialised, so every pointer starts null.
    static ParadoxLibrary px{};
    // A static's initialiser runs once, even with several threads, so the load and its failure
    // text are fixed by the first call.
    static const QString failure = Load(px);
    if (!failure.isEmpty())
        throw EDatabaseError(QStringLiteral("Cannot load the Paradox library %1: %2")
                                 .arg(QLatin1String(kLibrary), failure));
    return px;
}

}  // namespace velkoran
