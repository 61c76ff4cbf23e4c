#include "data/rules/check_digits.h"

#include <array>
#include <span>

namespace velkoran {

namespace {

bool AllDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return true;
}

// The check digit that follows the first weights.size() digits of number.
QChar CheckDigit(const QString& number, std::span<const int> weights) {
    int sum = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        sum += (number[static_cast<qsizetype>(i)].unicode() - u'0') * weights[i];
    }
    const int remainder = sum % 11;
    return QChar(u'0' + (remainder < 2 ? 0 : 11 - remainder));
}

// The second check digit weighs the first one too, so it is only computed once the first
// is known to be right.
bool HasCheckDigits(const QString& number, qsizetype length, std::span<const int> first,
                    std::span<const int> second) {
    if (number.isEmpty()) {
        return true;
    }
    if (number.size() != length || !AllDigits(number)) {
        return false;
    }
    return number[length - 2] == CheckDigit(number, first) &&
           number[length - 1] == CheckDigit(number, second);
}

}  // namespace

bool ValidateCNPJ(const QString& number) {
    static constexpr std::array<int, 12> kFirst = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 13> kSecond = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return HasCheckDigits(number, 14, kFirst, kSecond);
}

bool ValidateCPF(const QString& number) {
    static constexpr std::array<int, 9> kFirst = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 10> kSecond = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return HasCheckDigits(number, 11, kFirst, kSecond);
}

}  // namespace velkoran
