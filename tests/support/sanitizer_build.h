#pragma once

#include <gtest/gtest.h>

// Whether the tests and the programs built beside them run under AddressSanitizer, as
// scripts/sanitize builds them. A few tests cannot run there and say why they skip.
namespace velkoran::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizerBuild = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizerBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizerBuild = false;
#endif

// Why a test that crashes on purpose cannot run there.
inline constexpr const char* kCrashesOnPurpose =
    "it crashes on purpose, and the sanitizers take the fault as theirs: they report it and end "
    "the process their own way, before or after the library's crash path";
// Why a test of the leak catcher cannot run there.
inline constexpr const char* kReplacesTheAllocator =
    "the leak catcher replaces the allocator, which AddressSanitizer keeps for itself; there "
    "the sanitizer finds the leaks";
// Why a test that runs a program under valgrind cannot run there.
inline constexpr const char* kRunsUnderValgrind =
    "valgrind cannot run a program built with AddressSanitizer, which watches the same memory "
    "itself";

}  // namespace velkoran::testing

// Skips the current test in a sanitizer build, printing Reason.
#define VELKORAN_SKIP_UNDER_SANITIZERS(reason)                            \
    do {                                                                  \
        if (::velkoran::testing::kSanitizerBuild) {                       \
            GTEST_SKIP() << "skipped under the sanitizers: " << (reason); \
        }                                                                 \
    } while (false)
