#pragma once

#include <QString>

namespace velkoran {

// Creates or opens the system-wide named mutex as a POSIX named semaphore that lives as long as
// the process. It only marks that a copy of the program runs: nobody waits on it and the
// result is not kept, so a second copy starts like the first.
void CreateNamedMutex(const QString& name);

}  // namespace velkoran
