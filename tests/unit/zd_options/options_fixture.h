/*
 * Helpers shared by the options tests. SetEverything moves every setting away from its default,
 * and ExpectSameSettings compares two objects field by field. Both expand the
 * ZIVOVADUV_PLAIN_OPTIONS list macro, so a setting added to that list is covered by both. Fields
 * outside the list, the texts and the filters are handled by hand. The Unlike overloads derive a
 * distinct value from the current one and a running seed.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "exception/base/options/module_options.h"

namespace zivovaduv::testing {

// Values unlike every default, different for each field.
inline bool Unlike(bool value, int) {
    return !value;
}
inline std::string Unlike(const std::string&, int seed) {
    return "value " + std::to_string(seed) + "\r\nsecond line";
}
inline TZivovaDuvShowOptions Unlike(const TZivovaDuvShowOptions&, int seed) {
    // The first byte follows the seed, and the other five are fixed nonzero bytes.
    return {static_cast<std::uint8_t>(seed), 0x12, 0x34, 0x56, 0x78, 0x9A};
}
template <typename Number>
Number Unlike(Number value, int seed) {
    // Offsets grow with the seed, so two numeric fields with equal defaults still end up
    // different.
    return static_cast<Number>(value + seed + 1);
}

// Sets every setting, text and two filters to values unlike the defaults.
inline void SetEverything(TZivovaDuvModuleOptions& options) {
    int seed = 0;
// ++seed gives the first field in the list seed 1, and each later field the next number.
#define ZD_SET_UNLIKE(Type, Name, Default) options.Set##Name(Unlike(options.Name(), ++seed));
    ZIVOVADUV_PLAIN_OPTIONS(ZD_SET_UNLIKE)
#undef ZD_SET_UNLIKE
    options.SetFreezeActivate(true);
    // These two sit outside the macro list, so they are set directly. 77 differs from the default
    // of 32.
    options.SetErrorsNumber(77);
    for (int index = 0; index < kCustomizedTextCount; ++index) {
        options.SetText(index, "text " + std::to_string(index));
    }
    options.ExceptionsFilters().Add({true, "EDatabaseError", "Database down", 1, 4, 2, 1});
    options.ExceptionsFilters().Add({false, "EAbort", "", 2, 0, 0, 0});
}

// Every copied setting of A equals B's.
inline void ExpectSameSettings(const TZivovaDuvModuleOptions& a, const TZivovaDuvModuleOptions& b) {
#define ZD_EXPECT_SAME(Type, Name, Default) EXPECT_EQ(a.Name(), b.Name()) << #Name;
    ZIVOVADUV_PLAIN_OPTIONS(ZD_EXPECT_SAME)
#undef ZD_EXPECT_SAME
    EXPECT_EQ(a.FreezeActivate(), b.FreezeActivate());
    EXPECT_EQ(a.ErrorsNumber(), b.ErrorsNumber());
    EXPECT_EQ(a.Reserved3(), b.Reserved3());
    for (int index = 0; index < kCustomizedTextCount; ++index) {
        EXPECT_EQ(a.Text(index), b.Text(index)) << "text " << index;
    }
    EXPECT_EQ(a.ExceptionsFilters().Items(), b.ExceptionsFilters().Items());
}

}  // namespace zivovaduv::testing
