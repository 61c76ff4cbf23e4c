#pragma once

#include <QString>

namespace velkoran {

// Brazilian registration numbers, checked by their two modulo-11 check digits. Only the bare
// digits are accepted: "11222333000181", not "11.222.333/0001-81". The empty text passes (a
// field not filled in is not wrong); any other length fails, and so does a number with a
// character other than "0" to "9" anywhere, the check digits included.

// CNPJ of a company: 12 digits and 2 check digits.
bool ValidateCNPJ(const QString& number);

// CPF of a person: 9 digits and 2 check digits.
bool ValidateCPF(const QString& number);

}  // namespace velkoran
