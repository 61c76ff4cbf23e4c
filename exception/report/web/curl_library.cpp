/*
 * Loads libcurl at run time and resolves the routines the web sending calls into one table.
 * CurlRoutines builds that table once per process and initialises the library before handing the
 * table out.
 */
#include "exception/report/web/curl_library.h"

#include <dlfcn.h>

#include <string>

#include "exception/report/web/web_send.h"

namespace zivovaduv {

namespace {

template <typename T>
bool Resolve(void* library, const char* name, T& routine) {
    routine = reinterpret_cast<T>(dlsym(library, name));
    return routine != nullptr;
}

}  // namespace

const TCurlRoutines* LoadCurlRoutines(const char* libraryName) {
    // RTLD_NOW binds every symbol at load, so a broken library fails here rather than at a later
    // call.
    void* library = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return nullptr;
    }
    auto* routines = new TCurlRoutines;
    if (!Resolve(library, "curl_global_init", routines->GlobalInit) ||
        !Resolve(library, "curl_easy_init", routines->EasyInit) ||
        !Resolve(library, "curl_easy_setopt", routines->EasySetopt) ||
        !Resolve(library, "curl_easy_perform", routines->EasyPerform) ||
        !Resolve(library, "curl_easy_cleanup", routines->EasyCleanup) ||
        !Resolve(library, "curl_easy_strerror", routines->EasyStrerror) ||
        !Resolve(library, "curl_slist_append", routines->SlistAppend) ||
        !Resolve(library, "curl_slist_free_all", routines->SlistFreeAll)) {
        // A partial table is never returned; the library is closed again.
        delete routines;
        dlclose(library);
        return nullptr;
    }
    return routines;
}

const TCurlRoutines* CurlRoutines() {
    // curl_global_init is not thread-safe: it runs here, once, under the guard of the static.
    static const TCurlRoutines* const routines = [] {
        const TCurlRoutines* loaded = LoadCurlRoutines(std::string(kTransferLibraryName).c_str());
        if (loaded != nullptr) {
            loaded->GlobalInit(CURL_GLOBAL_DEFAULT);
        }
        return loaded;
    }();
    return routines;
}

}  // namespace zivovaduv
