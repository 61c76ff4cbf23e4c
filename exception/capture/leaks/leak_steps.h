#pragma once

#include <functional>
#include <string_view>

// The leak catcher's end runs in named steps, each protected on its own.
namespace zivovaduv {

// Runs Body, the step of the leak analysis named Step. A failure is written to the
// internal-error log as "Error in ELeaks " + Step in double quotes + ": " + its message, and
// the answer is false: the steps after it work on what this one leaves, so none of them runs.
bool RunLeakStep(std::string_view step, const std::function<void()>& body) noexcept;

}  // namespace zivovaduv
