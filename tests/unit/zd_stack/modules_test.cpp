/*
 * Exercises the live list of loaded modules, the address-to-source lookup built on it, and the
 * list of running processes. The module tests dlopen the fixture library, or copies of it made
 * with objcopy and strip, and refresh the list wherever they need the loaded set to change. They
 * resolve addresses taken with dlsym through GetSourceInfo, checking whether each answer comes
 * from stored line data or only from exported symbols. The process test starts a three-thread
 * helper program connected by pipes and looks for it in a fresh processes list.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "exception/capture/modules/modules_list.h"
#include "exception/capture/modules/processes_list.h"
#include "exception/capture/stack/source_info.h"
#include "tests/unit/zd_debuginfo/temp_folder.h"

namespace zivovaduv {
namespace {

TZivovaDuvModuleRef ListedRecord(const std::string& fileName) {
    // A new snapshot is taken on each call, so the result reflects the list as last refreshed;
    // nullptr means no record has exactly this file name.
    const TZivovaDuvModulesList list = ModulesListSnapshot();
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.GetItem(i)->FileName == fileName) {
            return list.GetItem(i);
        }
    }
    return nullptr;
}

bool Listed(const std::string& fileName) {
    return ListedRecord(fileName) != nullptr;
}

TEST(ModulesList, ASharedObjectAppearsAfterDlopenAndDisappearsAfterDlclose) {
    const std::string library = STACK_FIXTURE_LIB;
    // Each membership check in this test follows a refresh, since the checks read the list as last
    // refreshed.
    RefreshModulesList();
    ASSERT_FALSE(Listed(library));
    void* handle = dlopen(library.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    RefreshModulesList();
    const TZivovaDuvModuleRef light = ListedRecord(library);
    ASSERT_NE(light, nullptr);
    ASSERT_NE(light->DebugData, nullptr);

    // A lookup in it upgrades its light record, taking over the stored data already read
    // rather than reading the file again, and finds the routine by them.
    const auto square = reinterpret_cast<std::uintptr_t>(dlsym(handle, "zd_fixture_square"));
    TZivovaDuvAddressInfo info;
    // The thread ID passed here, 7, comes back unchanged in the result, as checked below.
    ASSERT_TRUE(GetSourceInfo(square, 7, info, false, true));
    EXPECT_EQ(info.Kind, kAddressLine);
    EXPECT_EQ(info.ProcName, "zd_fixture_square");
    EXPECT_EQ(info.UnitName, "stack_fixture_lib.cpp");
    EXPECT_EQ(info.Line, 6u);
    // Declared on line 5 after a blank line: the routine sets up no frame, and its offset still
    // counts from its declaration.
    EXPECT_EQ(info.LineOffset, 1u);
    // For a line result Address is the routine's start, and here the query was that start itself.
    EXPECT_EQ(info.Address, square);
    EXPECT_EQ(info.ThreadID, 7u);
    EXPECT_EQ(info.Flag1, 1);
    ASSERT_NE(info.Module, nullptr);
    EXPECT_EQ(info.Module->ModuleType, kModuleTypeLibrary);
    EXPECT_EQ(info.Module->FileName, library);
    // The upgraded record is a different object from the light one but shares its DebugData
    // pointer.
    EXPECT_NE(info.Module, light);
    EXPECT_EQ(info.Module->DebugData, light->DebugData);
    EXPECT_EQ(info.Module->DataVersion, 6006);

    ASSERT_EQ(dlclose(handle), 0);
    RefreshModulesList();
    EXPECT_FALSE(Listed(library));
}

TEST(ModulesList, WithoutStoredDataTheExportedFunctionsNameTheRoutine) {
    const fixtures::TTempFolder folder;
    const std::string copy = folder.File("libzd_exports_only.so");
    // The copy loses the ELDATA section and its debug sections, leaving only the dynamic symbols
    // to name code.
    ASSERT_EQ(std::system(("objcopy --remove-section ELDATA --strip-debug '" +
                           std::string(STACK_FIXTURE_LIB) + "' '" + copy + "'")
                              .c_str()),
              0);
    void* handle = dlopen(copy.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto greeting = reinterpret_cast<std::uintptr_t>(dlsym(
        handle, "_ZN7fixture8GreetingERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"));
    ASSERT_NE(greeting, 0u);
    TZivovaDuvAddressInfo info;
    // The query is four bytes into the routine; a routine-level answer keeps the queried address
    // instead of moving it to the routine's start, unlike the line answers in the other tests.
    ASSERT_TRUE(GetSourceInfo(greeting + 4, 0, info, false, false));
    EXPECT_EQ(info.Kind, kAddressRoutine);
    EXPECT_EQ(info.ProcName,
              "fixture::Greeting(std::__cxx11::basic_string<char, "
              "std::char_traits<char>, std::allocator<char> > const&)");
    EXPECT_EQ(info.Address, greeting + 4);
    EXPECT_EQ(info.Module->DebugData, nullptr);
    dlclose(handle);
}

// A module unloaded without a refresh in between never answers for the module that the
// loader maps next, usually at the same place.
TEST(ModulesList, AStrippedSharedObjectKeepsItsStoredDebugDataAfterAnotherWasUnloaded) {
    const fixtures::TTempFolder folder;
    const std::string first = folder.File("libzd_first.so");
    const std::string stripped = folder.File("libzd_stripped.so");
    const std::string library = STACK_FIXTURE_LIB;
    // The first copy has no stored data; the second is stripped with strip, and the test expects
    // line results from it, so its stored data must survive strip.
    ASSERT_EQ(std::system(("objcopy --remove-section ELDATA --strip-debug '" + library + "' '" +
                           first + "' && strip -o '" + stripped + "' '" + library + "'")
                              .c_str()),
              0);
    TZivovaDuvAddressInfo info;
    void* handle = dlopen(first.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    // This lookup creates a record for the first copy, which dlclose then unloads with no refresh
    // before the second copy loads.
    ASSERT_TRUE(GetSourceInfo(reinterpret_cast<std::uintptr_t>(dlsym(handle, "zd_fixture_square")),
                              0, info, false, false));
    EXPECT_EQ(info.Kind, kAddressRoutine);
    ASSERT_EQ(dlclose(handle), 0);

    handle = dlopen(stripped.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto square = reinterpret_cast<std::uintptr_t>(dlsym(handle, "zd_fixture_square"));
    ASSERT_TRUE(GetSourceInfo(square + 1, 0, info, false, false));
    // The answer must name the stripped copy, not the record left behind by the first copy.
    EXPECT_EQ(info.Module->FileName, stripped);
    EXPECT_EQ(info.Kind, kAddressLine);
    EXPECT_EQ(info.ProcName, "zd_fixture_square");
    EXPECT_EQ(info.Address, square);
    dlclose(handle);
}

TEST(ModulesList, AnAddressOutsideEveryModuleIsUnknown) {
    int local = 0;
    TZivovaDuvAddressInfo info;
    // A stack address lies in no loaded module, so the lookup fails, sets Kind to unknown and
    // leaves Module null.
    EXPECT_FALSE(GetSourceInfo(reinterpret_cast<std::uintptr_t>(&local), 0, info, false, false));
    EXPECT_EQ(info.Kind, kAddressUnknown);
    EXPECT_EQ(info.Module, nullptr);
    EXPECT_EQ(FindModuleInfo(0), nullptr);
}

TEST(ProcessesList, ListsAChildWithItsThreadsAndPriority) {
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In the child, stdin reads from toChild and stdout writes to fromChild; the unused ends
        // are closed so that the parent's later close reaches the child as end of file.
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        execl(THREE_THREADS, THREE_THREADS, nullptr);
        // Reached only if execl fails; _exit leaves the child without running the parent's exit
        // handlers.
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    char ready[6] = {};
    // The parent waits for the five bytes "ready" before listing; the buffer has a sixth byte left
    // zero so it compares as a C string.
    ASSERT_EQ(read(fromChild[0], ready, 5), 5);
    ASSERT_STREQ(ready, "ready");

    const auto list = CreateProcessesList();
    const TZivovaDuvProcessInfo* found = nullptr;
    for (std::size_t i = 0; i < list->Count(); ++i) {
        if (list->GetItem(i).ProcessID == static_cast<std::uint32_t>(child)) {
            found = &list->GetItem(i);
        }
        // The list must be sorted by ascending process ID.
        if (i > 0) {
            EXPECT_LT(list->GetItem(i - 1).ProcessID, list->GetItem(i).ProcessID);
        }
    }
    // Closing the write end gives the child end of file on its stdin, and the test then expects it
    // to exit with status 0.
    close(toChild[1]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->FileName, THREE_THREADS);
    EXPECT_EQ(found->Threads, 3u);
    // 64 is the value PriorityClassToText names "Low".
    EXPECT_EQ(found->PriorityClass, 64u);
    EXPECT_GT(found->Memory, 0u);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace zivovaduv
