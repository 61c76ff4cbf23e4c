#pragma once

#include <QString>
#include <optional>

namespace velkoran {

// The pharmacy's company record as the start-up checks it: a company name and a registration
// number, the older CGC column or, when that is empty, the CNPJ column. A number of 11
// characters is a person's CPF, one of 14 a company's CNPJ; any other length is no valid number.
// Gives the message that tells what is wrong, or nothing for a usable record.
std::optional<QString> CompanyRecordProblem(const QString& firma, const QString& cgc,
                                            const QString& cnpj);

}  // namespace velkoran
