/*
 * Installs a provider that gives the searches the current order, product and stock column lists
 * along with two settings, all copied on each request.
 */
#include "app/startup/program_search_inputs.h"

#include "app/settings/settings.h"
#include "app/startup/column_lists.h"
#include "ui/search/search_inputs.h"

namespace velkoran {

void InstallProgramSearchInputs() {
    InstallSearchInputs([] {
        SearchInputs inputs;
        inputs.OrderColumns = CamposPedidos;
        inputs.ProductColumns = CamposComponen;
        inputs.StockColumns = CamposEstoq;
        inputs.FormatClientName = FormatClientName;
        inputs.AgreementFieldText = AgreementFieldText;
        return inputs;
    });
}

}  // namespace velkoran
