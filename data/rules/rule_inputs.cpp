/*
 * Keeps one installed source of rule inputs in a function-local static. With no source, or after
 * an empty one is installed, default-constructed inputs are given.
 */
#include "data/rules/rule_inputs.h"

namespace velkoran {

namespace {

std::function<RuleInputs()>& Source() {
    static std::function<RuleInputs()> source;
    return source;
}

}  // namespace

void InstallRuleInputs(std::function<RuleInputs()> source) {
    Source() = std::move(source);
}

RuleInputs CurrentRuleInputs() {
    return Source() ? Source()() : RuleInputs{};
}

}  // namespace velkoran
