#include "data/rules/check_digits.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

struct Number {
    const char16_t* text;
    bool valid;
};

TEST(ValidateCNPJ, AcceptsOnlyBareNumbersWithTheirCheckDigits) {
    const Number cases[] = {
        {u"", true},
        {u"11222333000181", true},
        {u"12345678000195", true},
        {u"99999999999962", true},
        {u"00000000000000", true},   // one digit repeated follows the rule
        {u"11222333000182", false},  // last digit changed
        {u"11222333000191", false},  // first check digit changed
        {u"21222333000181", false},  // a body digit changed
        {u"1122233300018", false},   // 13 characters
        {u"112223330001810", false},
        {u"11.222.333/0001-81", false},
        {u" 1222333000181", false},
        {u"1122233300018X", false},            // a letter as check digit is no conversion error
        {u"112223330001\u0661\u0668", false},  // digits of another script
        {u"11222333000A81", false},
        {u"52998224725", false},  // a valid CPF is no CNPJ
    };
    for (const Number& c : cases) {
        EXPECT_EQ(ValidateCNPJ(QString::fromUtf16(c.text)), c.valid)
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(ValidateCPF, AcceptsOnlyBareNumbersWithTheirCheckDigits) {
    const Number cases[] = {
        {u"", true},
        {u"52998224725", true},
        {u"11144477735", true},
        {u"12345678909", true},
        {u"00000000000", true},
        {u"11111111111", true},
        {u"52998224726", false},  // last digit changed
        {u"52998224735", false},  // first check digit changed
        {u"62998224725", false},
        {u"5299822472", false},
        {u"529982247250", false},
        {u"529.982.247-25", false},
        {u"5299822472-", false},
        {u"529982247X5", false},
        {u"52998224725 ", false},
        {u"11222333000181", false},
    };
    for (const Number& c : cases) {
        EXPECT_EQ(ValidateCPF(QString::fromUtf16(c.text)), c.valid)
            << QString::fromUtf16(c.text).toStdString();
    }
}

}  // namespace
}  // namespace velkoran
