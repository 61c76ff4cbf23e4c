#pragma once

#include "ui/prescriber/prescriber_lookup.h"

class QWidget;

namespace velkoran {

// The opener the order screen gives the lookups: the dialog is created over `parent`, shown
// modally and freed.
PrescriberDialogOpener ModalPrescriberDialogs(TDM& dm, TDM2& dm2, PrescriberScreen& screen,
                                              QWidget* parent);

}  // namespace velkoran
