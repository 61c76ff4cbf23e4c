/*
 * Checks that FormatPersonName trims the ends, collapses runs of blanks and title-cases each word.
 * Particles such as da, de and dos stay in lower case.
 */
#include "data/rules/person_name.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

// In the third and ninth cases the particle before a shortened middle name is dropped along with
// the rest of that name (DE SOUZA becomes "S."), while blank-only and empty names both give an
// empty result.
TEST(FormatPersonName, ShortensTheMiddleNamesAndKeepsTheParticles) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"MARIA DA SILVA SANTOS OLIVEIRA", "Maria da Silva S. Oliveira"},
        {"  MARIA   DA SILVA  SANTOS OLIVEIRA ", "Maria da Silva S. Oliveira"},
        {"JOSE CARLOS DE SOUZA LIMA", "Jose Carlos S. Lima"},
        {"ANA", "Ana"},
        {"ana maria", "Ana Maria"},
        {"ANA DE", "Ana de"},
        {"JOAO DOS SANTOS", "Joao dos Santos"},
        {"ANA DE DA SILVA", "Ana de da Silva"},
        {"PEDRO ALVARES DAS NEVES CABRAL", "Pedro Alvares N. Cabral"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPersonName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown))
            << c.name;
}

}  // namespace
}  // namespace velkoran
