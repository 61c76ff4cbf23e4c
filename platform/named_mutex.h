#pragma once

#include <QString>

namespace velkoran {

// Creates or opens the system-wide named mutex as a POSIX named semaphore that lives as long as
// the copies of the program that opened it: the last of them to end, by returning from main,
// by exit or by a quick exit, removes it. It only marks that a copy of the program runs:
// nobody waits on it and the result is not kept, so a second copy starts like the first.
void CreateNamedMutex(const QString& name);

}  // namespace velkoran
