/*
 * Demangles a symbol name through the C++ ABI demangler, or returns it as given.
 */
#include "exception/base/debugdata/demangle.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace zivovaduv {

std::string DemangleSymbol(const char* name) {
    int status = 0;
    // The demangler's result is allocated with malloc, so std::free releases it.
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

}  // namespace zivovaduv
