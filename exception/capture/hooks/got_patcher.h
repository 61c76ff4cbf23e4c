#pragma once

#include <string>
#include <vector>

// Redirects a module's calls to an imported routine by rewriting its global offset table,
// for the hooks that must be undone again (symbol interposition cannot be). Not safe against
// other threads calling the routine meanwhile: patch at start-up or finalisation.
namespace zivovaduv {

// Points every import slot of Routine in the named modules (file names without folder; ""
// names the executable) at Replacement and returns the previous value of the first slot
// changed. Raises EProcNull for a null replacement and EHookingError when no slot matched.
void* HookImportedProcInModules(const std::vector<std::string>& modules, const std::string& routine,
                                void* replacement);

// Writes every changed slot back, the last change first.
void UnhookImportedProcs();

}  // namespace zivovaduv
