#pragma once

#include "platform/exceptions.h"

namespace velkoran {

// A data module through its global. A module whose creation failed was reported at start-up
// and is missing; using it raises the framework's exception instead of touching nothing.
template <typename Module>
Module& Created(Module* module) {
    if (module == nullptr) {
        throw Exception(QStringLiteral("Data module not created"));
    }
    return *module;
}

}  // namespace velkoran
