/*
 * Installs a provider that the health-unit dialog calls for its inputs: client-name formatting,
 * the mandatory-field settings, the client register program's path and the last accepted item
 * discount.
 */
#include "app/startup/program_health_unit_inputs.h"

#include "app/settings/settings.h"
#include "data/rules/order_totals.h"
#include "platform/program_folder.h"
#include "ui/form3/health_unit_inputs.h"

namespace velkoran {

void InstallProgramHealthUnitInputs() {
    // The lambda runs on each request, so every value is read at that moment rather than at
    // install time.
    InstallHealthUnitInputs([] {
        HealthUnitInputs inputs;
        inputs.FormatClientName = FormatClientName;
        inputs.MandatoryClientNamePhone = MandatoryClientNamePhone;
        inputs.MandatoryAttendant = MandatoryAttendant;
        // The site's client register lives in the program folder beside this program.
        inputs.ClientRegisterProgram = ProgramFolder() + QStringLiteral("CADCLIEN.EXE");
        inputs.LastAcceptedItemDiscount = LastAcceptedItemDiscount();
        return inputs;
    });
}

}  // namespace velkoran
