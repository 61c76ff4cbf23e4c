/*
 * Tests the raise hooks, which the executable defines and exports. Each test makes a
 * TRecordingSink, which activates the hooks for its scope. The tests show that while active each
 * raise and each catch end reaches the sink, and that inactive hooks, abort classes and excluded
 * threads produce no report. A rethrow keeps its first raise address, and raises from inside the
 * sink pass through unreported. errno survives the hooks, and a repeated raise gets the same
 * decision and snapshot as its first run.
 */
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <vector>

#include "exception/base/errors.h"
#include "exception/capture/hooks/raise_data.h"
#include "recording_sink.h"

namespace other {
// The abort class of another module: known to the library only by its name.
struct EAbort : std::exception {};
// Deriving from other::EAbort shows that subclasses of a name-matched abort class are skipped too.
struct ESilent : EAbort {};
}  // namespace other

namespace zivovaduv {
namespace {

// The executable, not the run time, defines the hooked routines, and exports them so that
// every shared library binds to its definitions.
TEST(InterposedRoutines, AreDefinedAndExportedByTheExecutable) {
    Dl_info program{};
    // The module holding ThreadRaiseState is the reference; each routine that dlsym resolves
    // globally must lie in that same module.
    ASSERT_NE(dladdr(reinterpret_cast<const void*>(&ThreadRaiseState), &program), 0);
    for (const char* name : {"_Unwind_RaiseException", "_Unwind_Resume_or_Rethrow",
                             "__cxa_end_catch", "pthread_create"}) {
        void* routine = dlsym(RTLD_DEFAULT, name);
        Dl_info where{};
        ASSERT_NE(routine, nullptr) << name;
        ASSERT_NE(dladdr(routine, &where), 0) << name;
        EXPECT_EQ(where.dli_fbase, program.dli_fbase) << name;
    }
}

TEST(RaiseHooks, PassThroughWhileInactive) {
    TRecordingSink sink;
    // The sink exists but the hooks are turned off, so nothing may be recorded.
    DeactivateHooks();
    try {
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(sink.Raised().empty());
    EXPECT_TRUE(sink.Ended().empty());
}

TEST(RaiseHooks, HandEveryRaiseAndCatchEndToTheSink) {
    TRecordingSink sink;
    const void* caught = nullptr;
    try {
        try {
            throw std::out_of_range("x");
        } catch (const std::logic_error& error) {
            caught = &error;
            throw;
        }
    } catch (const std::out_of_range&) {
    }
    // The first throw and the bare rethrow are each reported. Both catch ends, the inner one left
    // by the rethrow and the outer one, report the same object.
    EXPECT_EQ(sink.Raised(), (std::vector<std::string>{"out_of_range", "out_of_range"}));
    ASSERT_EQ(sink.Ended().size(), 2u);
    EXPECT_EQ(sink.Ended()[0], caught);
    EXPECT_EQ(sink.Ended()[1], caught);
    EXPECT_TRUE(sink.Last().Decision.Handled);
}

TEST(RaiseHooks, KeepTheFirstRaiseAddressOfARethrownObject) {
    TRecordingSink sink;
    std::uintptr_t first = 0;
    try {
        try {
            throw std::runtime_error("x");
        } catch (...) {
            // Read inside the first catch, before the rethrow replaces the raise state.
            first = ThreadRaiseState().Raise.Address;
            throw;
        }
    } catch (...) {
    }
    EXPECT_NE(first, 0u);
    EXPECT_EQ(ThreadRaiseState().Raise.Address, first);
    EXPECT_TRUE(ThreadRaiseState().Raise.Rethrown);
}

TEST(RaiseHooks, NeverProcessAborts) {
    TRecordingSink sink;
    // The generic lambda throws its by-value parameter, so each call raises an object of the
    // argument's exact type.
    const auto raise = [](auto exception) {
        try {
            throw exception;
        } catch (...) {
        }
    };
    raise(EAbort("silent"));
    raise(other::EAbort());
    raise(other::ESilent());
    raise(EConvertError("loud"));
    EXPECT_EQ(sink.Raised(), std::vector<std::string>{"EConvertError"});
}

TEST(RaiseHooks, SkipExcludedThreads) {
    TRecordingSink sink;
    // The thread is excluded only around one throw and included again, so later tests on this
    // thread are reported.
    ExcludeThreadFromReporting(CurrentThreadID());
    try {
        throw std::runtime_error("x");
    } catch (...) {
    }
    IncludeThreadInReporting(CurrentThreadID());
    EXPECT_TRUE(sink.Raised().empty());
}

// The sink raising exceptions of its own: they pass through unreported and never reach the
// program, which catches its own exception unchanged.
TEST(RaiseHooks, ReentryPassesThroughWithoutAReport) {
    TRecordingSink sink;
    // The callback raises twice inside the sink: one exception it catches itself, and one that
    // leaves the callback.
    sink.OnRaised = [] {
        try {
            throw std::logic_error("inside");
        } catch (...) {
        }
        throw std::length_error("escapes the sink");
    };
    std::string caught;
    try {
        throw std::runtime_error("program");
    } catch (const std::exception& error) {
        caught = error.what();
    }
    EXPECT_EQ(caught, "program");
    EXPECT_EQ(sink.Raised(), std::vector<std::string>{"runtime_error"});
}

TEST(RaiseHooks, PreserveErrno) {
    TRecordingSink sink;
    // Both callbacks change errno, yet the catch and the code after it must see the EDOM set
    // before the throw.
    sink.OnRaised = [] { errno = EPIPE; };
    sink.OnEnded = [] { errno = EPIPE; };
    int inCatch = 0;
    errno = EDOM;
    try {
        throw std::runtime_error("x");
    } catch (...) {
        inCatch = errno;
    }
    EXPECT_EQ(inCatch, EDOM);
    EXPECT_EQ(errno, EDOM);
}

// One raising routine, reached at the same depth by two callers that catch differently.
__attribute__((noinline)) void RaiseRuntimeError() {
    throw std::runtime_error("x");
}

__attribute__((noinline)) void CatchTyped() {
    try {
        RaiseRuntimeError();
    } catch (const std::runtime_error&) {
    }
}

__attribute__((noinline)) void CatchAny() {
    try {
        RaiseRuntimeError();
    } catch (...) {
    }
}

// Collects one call's decision and copies of its snapshot so that runs can be compared with the
// defaulted ==.
struct TSeenRaise {
    THandlerKind Kind;
    int HandlerDepth;
    std::uintptr_t Address;
    std::vector<std::uintptr_t> ProgramCounters;
    std::vector<std::uintptr_t> FrameAddresses;
    bool operator==(const TSeenRaise&) const = default;
};

// A raise that repeats the one before is decided and photographed as its walk was, and one
// from the same place on another path is photographed anew.
TEST(RaiseHooks, ARepeatedRaiseKeepsItsOwnPathAndDecision) {
    TRecordingSink sink;
    std::vector<TSeenRaise> seen;
    // The second and fourth calls repeat the one before, and the fifth returns to the first path
    // after a different one.
    for (void (*caller)() : {CatchTyped, CatchTyped, CatchAny, CatchAny, CatchTyped}) {
        caller();
        // The snapshot arrays hold Count valid entries, which are copied into vectors below.
        const TRaiseSnapshot& snapshot = ThreadRaiseState().Raise.Snapshot;
        const TRaiseWalkResult result = sink.Last();
        seen.push_back({result.Decision.FirstKind,
                        result.Decision.HandlerDepth,
                        result.Address,
                        {snapshot.ProgramCounters, snapshot.ProgramCounters + snapshot.Count},
                        {snapshot.FrameAddresses, snapshot.FrameAddresses + snapshot.Count}});
    }
    EXPECT_EQ(seen[0].Kind, THandlerKind::Typed);
    EXPECT_EQ(seen[0].HandlerDepth, 1);
    EXPECT_EQ(seen[0].ProgramCounters.size(), 2u);
    // The two callers reach the same raise through different frames, so their program counters
    // must differ.
    EXPECT_NE(seen[0].ProgramCounters, seen[2].ProgramCounters);
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[3], seen[2]);
    EXPECT_EQ(seen[4], seen[0]);
}

}  // namespace
}  // namespace zivovaduv
