/*
 * Installs a provider that builds a PrintInputs from the program's settings, its login values and
 * its start-up values. The printouts get their values only through this copy, so a field left out
 * here stays at PrintInputs' default.
 */
#include "app/startup/program_print_inputs.h"

#include "app/session/login_values.h"
#include "app/settings/settings.h"
#include "app/startup/screen_values.h"
#include "ui/print/print_inputs.h"

namespace velkoran {

void InstallProgramPrintInputs() {
    // The lambda runs on each request, so later changes, such as a new login, reach the next
    // printout.
    InstallPrintInputs([] {
        PrintInputs inputs;
        inputs.CentralServerAddress = CentralServerAddress;
        inputs.SharedFolderName = SharedFolderName;
        inputs.RequisitionModel = RequisitionModel;
        inputs.RequisitionWidth = RequisitionWidth;
        inputs.RequisitionLeftMargin = RequisitionLeftMargin;
        inputs.FeedAfterRequisition = FeedAfterRequisition;
        inputs.RequisitionCopies = RequisitionCopies;
        inputs.ShowDiscountOnRequisition = ShowDiscountOnRequisition;
        inputs.ShowAgreementOnRequisition = ShowAgreementOnRequisition;
        inputs.AgreementFieldText = AgreementFieldText;
        inputs.ShowCashierFields = ShowCashierFields;
        inputs.IncludeOrderKindOnRequisition = IncludeOrderKindOnRequisition;
        inputs.PrintOrdinanceHeader = PrintOrdinanceHeader;
        inputs.SortPrescriptionBookByCode = SortPrescriptionBookByCode;
        inputs.RequisitionPrinterType = RequisitionPrinterType;
        inputs.DavEcfActive = DavEcfActive;
        // These two values come from the activation handler's company check, where each is cut to
        // 60 characters.
        inputs.CompanyName = CompanyName;
        inputs.CompanyCNPJ = CompanyCNPJ;
        inputs.UseOrderNumberMask = UseOrderNumberMask;
        inputs.OrderNumberMask = OrderNumberMask;
        inputs.CurrentUserName = CurrentUserName;
        inputs.CurrentStation = CurrentStation;
        return inputs;
    });
}

}  // namespace velkoran
