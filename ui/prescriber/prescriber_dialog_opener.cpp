/*
 * Returns the opener that builds a TFormCRM for ByCrm and a TFormMedicos for any other kind, runs
 * it modally over parent, and destroys it once RunModal returns. The captured data modules and
 * screen are references, so they must outlive the opener.
 */
#include "ui/prescriber/prescriber_dialog_opener.h"

#include "ui/modal_run.h"
#include "ui/prescriber/tformcrm.h"
#include "ui/prescriber/tformmedicos.h"

#include <memory>

namespace velkoran {

PrescriberDialogOpener ModalPrescriberDialogs(TDM& dm, TDM2& dm2, PrescriberScreen& screen,
                                              QWidget* parent) {
    return [&dm, &dm2, &screen, parent](PrescriberDialogKind kind) {
        std::unique_ptr<TPrescriberDialog> dialog;
        if (kind == PrescriberDialogKind::ByCrm) {
            dialog = std::make_unique<TFormCRM>(dm, dm2, screen, parent);
        } else {
            dialog = std::make_unique<TFormMedicos>(dm, dm2, screen, parent);
        }
        RunModal(*dialog);
    };
}

}  // namespace velkoran
