#pragma once

namespace velkoran {

class TDM;
class TDM2;
class TForm1;

// The prescriber editors of the order screen: registration number, council, council state and
// name. Entering one colours it and leaving one runs its check or look-up, each only while the
// current order may be edited; Enter moves on, and Esc in the name gives back the name it held
// on entry unless the order is paid.
void ConnectPrescriberFields(TForm1& form);

// The editors show and take the current work-area order's CRM, ConselhoProfissional,
// UFConselho and Medico, and their look-ups search the central register and open the
// prescriber dialogs over the window. Until this runs the editors act on no order.
void BindPrescriberFields(TForm1& form, TDM& dm, TDM2& dm2);

}  // namespace velkoran
