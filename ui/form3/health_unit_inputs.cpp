/*
 * Keeps one shared source of health-unit inputs: installing replaces it, and reading calls it or
 * gives default inputs.
 */
#include "ui/form3/health_unit_inputs.h"

namespace velkoran {

namespace {

std::function<HealthUnitInputs()>& Source() {
    static std::function<HealthUnitInputs()> source;
    return source;
}

}  // namespace

void InstallHealthUnitInputs(std::function<HealthUnitInputs()> source) {
    Source() = std::move(source);
}

HealthUnitInputs CurrentHealthUnitInputs() {
    return Source() ? Source()() : HealthUnitInputs();
}

}  // namespace velkoran
