/*
 * Checks the company record read at start-up and returns the first problem it finds, in a fixed
 * order: the company name, then the presence of a number, then the number's length and check
 * digits.
 */
#include "app/startup/company_record.h"

#include "data/rules/check_digits.h"

namespace velkoran {

namespace {

constexpr qsizetype kWidth = 60;
constexpr qsizetype kCpfLength = 11;
constexpr qsizetype kCnpjLength = 14;

}  // namespace

std::optional<QString> CompanyRecordProblem(const QString& firma, const QString& cgc,
                                            const QString& cnpj) {
    const QString company = firma.left(kWidth);
    // The CGC column wins whenever it holds anything, and only an empty CGC falls back to the CNPJ
    // column. The name and the number are each cut to 60 characters before any test.
    const QString number = (cgc.isEmpty() ? cnpj : cgc).left(kWidth);
    if (company.isEmpty()) {
        return QStringLiteral("Favor cadastrar a Empresa antes de executar esta rotina");
    }
    if (number.isEmpty()) {
        return QStringLiteral("Favor cadastrar o CNPJ da Empresa antes de executar esta rotina");
    }
    if (number.size() == kCpfLength) {
        if (ValidateCPF(number)) {
            return std::nullopt;
        }
        return QStringLiteral("CPF do cliente inválido. Favor corrigir.");
    }
    // A 14-character number that fails its check gets this message with the number appended. So
    // does a number of any other length, such as 13 characters.
    if (number.size() == kCnpjLength && ValidateCNPJ(number)) {
        return std::nullopt;
    }
    return QStringLiteral("CNPJ da empresa inválido. Favor corrigir.\r\nCNPJ: ") + number;
}

}  // namespace velkoran
