#pragma once

#include <QString>

namespace velkoran::testing {

// Compiles the locale pt_BR.UTF-8, the one a Brazilian pharmacy's machine runs, into
// Folder/pt_BR.UTF-8 from the definitions of the Debian package "locales"; a program started
// with LOCPATH=Folder and LANG=pt_BR.UTF-8 then runs under it, on a machine that has no
// locale generated. False when it cannot be made.
bool MakePortugueseLocale(const QString& folder);

}  // namespace velkoran::testing
