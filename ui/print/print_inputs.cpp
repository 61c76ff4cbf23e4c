/*
 * Gathers the current site settings and company record into one value.
 */
#include "ui/print/print_inputs.h"

#include "data/session/site_values.h"

namespace velkoran {

PrintInputs CurrentPrintInputs() {
    return {Settings(), CompanyName, CompanyCNPJ};
}

}  // namespace velkoran
