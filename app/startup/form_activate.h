#pragma once

namespace velkoran {

// The main window's activation handler, run after the show handler and again whenever the
// window becomes active (a dialog or message box over it closed): it clears the per-screen
// values, sets the column lists, switches the number separators to "." and ",", makes sure
// "versao.txt" exists and checks the company record. A record without a company name or with
// a missing or invalid registration number is reported and ends the program at once.
void FormActivate();

}  // namespace velkoran
