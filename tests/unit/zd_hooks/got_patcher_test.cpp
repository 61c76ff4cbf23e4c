/*
 * Tests GOT patching with the module list {""}. Hooking getppid returns a non-null previous
 * routine and makes this program's own getppid calls reach the replacement. UnhookImportedProcs
 * restores the real result. A null replacement raises EProcNull, and a routine name with no import
 * raises EHookingError, each with exact message texts.
 */
#include "exception/capture/hooks/got_patcher.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "exception/capture/hooks/hook_errors.h"

namespace zivovaduv {
namespace {

pid_t FakeParent() {
    // A fixed value that the hooked call must return.
    return 4242;
}

TEST(GotPatcher, RedirectsTheProgramsCallsAndUndoesIt) {
    const pid_t real = getppid();
    void* previous =
        HookImportedProcInModules({""}, "getppid", reinterpret_cast<void*>(&FakeParent));
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(getppid(), 4242);
    // Restores every hook so that later tests see the real getppid.
    UnhookImportedProcs();
    EXPECT_EQ(getppid(), real);
}

TEST(GotPatcher, RaisesWithTheFrameworksTexts) {
    try {
        HookImportedProcInModules({""}, "getppid", nullptr);
        FAIL();
    } catch (const EProcNull& error) {
        EXPECT_STREQ(error.what(), "Cannot hook a null procedure (\"getppid\").");
    }
    try {
        HookImportedProcInModules({""}, "no_such_routine", reinterpret_cast<void*>(&FakeParent));
        FAIL();
    } catch (const EHookingError& error) {
        EXPECT_STREQ(error.what(), "Cannot hook the procedure \"no_such_routine\".");
    }
}

}  // namespace
}  // namespace zivovaduv
