// A plugin that loads a part of its own by name, found through the plugin's own search path,
// as vendor libraries load theirs.
#include <dlfcn.h>

extern "C" const char* zd_test_load_part() {
    void* part = dlopen("libzd_test_plugin_part.so", RTLD_NOW);
    if (part == nullptr) {
        return dlerror();
    }
    using TName = const char* (*)();
    auto name = reinterpret_cast<TName>(dlsym(part, "zd_test_part_name"));
    return name != nullptr ? name() : "no name";
}
