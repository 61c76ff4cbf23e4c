#include "ui/print/print_inputs.h"

namespace velkoran {

namespace {

std::function<PrintInputs()>& installedSource() {
    static std::function<PrintInputs()> source;
    return source;
}

}  // namespace

void InstallPrintInputs(std::function<PrintInputs()> source) {
    installedSource() = std::move(source);
}

PrintInputs CurrentPrintInputs() {
    return installedSource() ? installedSource()() : PrintInputs{};
}

}  // namespace velkoran
