#pragma once

#include <string>

#include "exception/capture/errors.h"

namespace zivovaduv {

class EHookError : public EZivovaDuvError {
  public:
    using EZivovaDuvError::EZivovaDuvError;
};

// A routine to hook, or its replacement, is null.
class EProcNull : public EHookError {
  public:
    explicit EProcNull(const std::string& name)
        : EHookError("Cannot hook a null procedure (\"" + name + "\").") {}
};

// No module imports the routine.
class EHookingError : public EHookError {
  public:
    explicit EHookingError(const std::string& name)
        : EHookError("Cannot hook the procedure \"" + name + "\".") {}
};

}  // namespace zivovaduv
