#pragma once

#include "exception/report/text/report_data.h"

// Start-up and finalisation of the library. The start-up runs before the program's own
// static initialisers (the executable links the object library "zivovaduv"); a program whose
// file carries no stored options leaves the library inactive.
namespace zivovaduv {

// Reads the program's stored options and, when it carries them, activates the library.
// Damaged stored data count as absent, with one line on the standard error.
void InitializeZivovaDuv();

// Activates the library with the options of the loaded modules as they stand: the hooks,
// the fault signals, the thread capture, the modules list and the emergency reserve.
void ActivateZivovaDuv();

// Undoes the activation; from its start nothing is run in the raising thread any more.
void FinalizeZivovaDuv();

// Tells how reports are shown when the display is automatic. Console until set.
void SetProgramKind(TProgramKind kind);

}  // namespace zivovaduv

// Called at the top of main: the program's own initialisation has run.
extern "C" void startupComplete();
