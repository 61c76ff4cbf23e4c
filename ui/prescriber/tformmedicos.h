#pragma once

#include "ui/prescriber/prescriber_dialog.h"

namespace velkoran {

// "Relação de Profissionais de Saúde": the prescriber dialog of the search by name. A new
// prescriber starts with the name typed on the order screen, and the order's responsible clerk
// is recorded as the one who registered it.
class TFormMedicos : public TPrescriberDialog {
    Q_OBJECT

  public:
    TFormMedicos(TDM& dm, TDM2& dm2, PrescriberScreen& screen, QWidget* parent = nullptr);

  protected:
    void StartNewRow() override;
    QString NameForNumber() const override;
    void RestoreOrder() override;
    void CompleteNewRow() override;
};

}  // namespace velkoran
