#pragma once

#include <string>

namespace zivovaduv {

// Runs a getter of the report's system data; whatever it raises gives an empty value, so
// no getter ever lets an exception out.
template <typename Getter>
std::string ProtectedGetter(Getter getter) noexcept {
    try {
        return getter();
    } catch (...) {
        return {};
    }
}

}  // namespace zivovaduv
