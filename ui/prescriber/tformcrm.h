#pragma once

#include "ui/prescriber/prescriber_dialog.h"

namespace velkoran {

// "Relação de Médicos": the prescriber dialog of the search by registration number. A new
// prescriber starts with the number typed on the order screen.
class TFormCRM : public TPrescriberDialog {
    Q_OBJECT

  public:
    TFormCRM(TDM& dm, TDM2& dm2, PrescriberScreen& screen, QWidget* parent = nullptr);

  protected:
    void StartNewRow() override;
    QString NameForNumber() const override;
    void RestoreOrder() override;
};

}  // namespace velkoran
