#include "ui/search/search_inputs.h"

namespace velkoran {

namespace {

std::function<SearchInputs()>& Source() {
    static std::function<SearchInputs()> source;
    return source;
}

}  // namespace

void InstallSearchInputs(std::function<SearchInputs()> source) {
    Source() = std::move(source);
}

SearchInputs CurrentSearchInputs() {
    return Source() ? Source()() : SearchInputs();
}

}  // namespace velkoran
