#pragma once

#include <QString>

namespace velkoran {

// A person's name as the order searches show it: words capitalised, the particles "de", "da",
// "do", "das" and "dos" in lower case, and the middle names shortened to their initial
// ("MARIA DA SILVA SANTOS OLIVEIRA" gives "Maria da Silva S. Oliveira").
QString FormatPersonName(const QString& name);

}  // namespace velkoran
