#include "data/session/login_values.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

TEST(AccessGranted, PositionHoldsTheFirstLetterShiftedByPositionPlusOne) {
    struct Case {
        const char* access;
        const char* name;
        int position;
        bool granted;
    };
    const Case cases[] = {
        {"xxQ", "MARIA", 3, true},                                 // M is 77, position 3 needs 81
        {"xxR", "MARIA", 3, false},    {"xx", "MARIA", 3, false},  // shorter than the position
        {"xxxxxxU", "MARIA", 7, true}, {"xxQ", "", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.access);
        EXPECT_EQ(AccessGranted(QLatin1String(c.access), QLatin1String(c.name), c.position),
                  c.granted);
    }
}

TEST(AccessGranted, CodesWrapAtTheCodePage) {
    // "ÿ" is 255; position 1 needs (255 + 2) modulo 256 = 1.
    EXPECT_TRUE(AccessGranted(QString(QChar(1)), QStringLiteral("ÿ"), 1));
    // "É" is 201 in Windows-1252; position 3 needs 205, "Í".
    EXPECT_TRUE(AccessGranted(QStringLiteral("xxÍ"), QStringLiteral("ÉRICA"), 3));
}

}  // namespace
}  // namespace velkoran
