/*
 * Installs a provider that builds a RuleInputs copy of the settings, login values and start-up
 * values for the order rules. Because the lambda runs on each request, values set after install,
 * such as the supervisor key, reach the rules.
 */
#include "app/startup/program_rule_inputs.h"

#include "app/session/login_values.h"
#include "app/settings/settings.h"
#include "app/startup/screen_values.h"
#include "data/rules/rule_inputs.h"

namespace velkoran {

void InstallProgramRuleInputs() {
    InstallRuleInputs([] {
        RuleInputs inputs;
        inputs.CentralServerAddress = CentralServerAddress;
        inputs.SharedFolderName = SharedFolderName;
        inputs.SystemArea = SystemArea;
        inputs.MandatoryRequisitionPrint = MandatoryRequisitionPrint;
        inputs.DefaultLaboratory = DefaultLaboratory;
        inputs.DefaultAgreementName = DefaultAgreementName;
        inputs.DavEcfActive = DavEcfActive;
        inputs.ShowCashierFields = ShowCashierFields;
        inputs.FiscalPrinterChoice = FiscalPrinterChoice;
        inputs.UpdateDatesOnTypeChange = UpdateDatesOnTypeChange;
        inputs.DailyFormulaCapacity = DailyFormulaCapacity;
        inputs.ScreenBackgroundColour = ScreenBackgroundColour;
        inputs.DeliveryDaysMonToThu = DeliveryDaysMonToThu;
        // The rules' OrderEditLock field is filled from the LockOrderAfterPrint setting.
        inputs.OrderEditLock = LockOrderAfterPrint;
        // Set by the show handler from adic.txt; before that handler runs, the rules see the
        // global's earlier value.
        inputs.SupervisorKeyNumber = SupervisorKeyNumber;
        inputs.UpperLoginName = UpperLoginName;
        inputs.CurrentUserName = CurrentUserName;
        inputs.CurrentStation = CurrentStation;
        return inputs;
    });
}

}  // namespace velkoran
