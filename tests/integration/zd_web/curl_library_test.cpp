/*
 * Checks that libcurl is loaded at run time rather than linked in. The executable's dynamic
 * section must list no libcurl among its needed libraries, while CurlRoutines must still yield
 * routines that create, configure and free a handle. LoadCurlRoutines must refuse both a library
 * that does not exist and one that lacks curl's routines.
 */
#include "exception/report/web/curl_library.h"

#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <vector>

namespace zivovaduv {
namespace {

// The executable's dynamic section, provided by the linker: an array of tag and value entries that
// ends with DT_NULL.
extern "C" ElfW(Dyn) _DYNAMIC[];

// The libraries the loader brings in with this program, which links the report side as the
// pharmacy program does.
std::vector<std::string> NeededLibraries() {
    // The first pass finds the string table. DT_NEEDED values are offsets into that table, so it
    // has to be known before any name is read.
    const char* names = nullptr;
    for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_STRTAB) {
            names = reinterpret_cast<const char*>(entry->d_un.d_ptr);
        }
    }
    std::vector<std::string> needed;
    // If no string table was found, the loop does not run and the list stays empty, which the
    // test's ASSERT then catches.
    for (const ElfW(Dyn)* entry = _DYNAMIC; names != nullptr && entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_NEEDED) {
            needed.emplace_back(names + entry->d_un.d_val);
        }
    }
    return needed;
}

TEST(CurlLibrary, IsNoLibraryOfTheProgramsStart) {
    const std::vector<std::string> needed = NeededLibraries();
    ASSERT_FALSE(needed.empty());
    for (const std::string& name : needed) {
        EXPECT_EQ(name.find("libcurl"), std::string::npos) << name;
    }
}

TEST(CurlLibrary, LoadsOnlyALibraryWithEveryRoutine) {
    const TCurlRoutines* curl = CurlRoutines();
    ASSERT_NE(curl, nullptr);
    CURL* handle = curl->EasyInit();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(curl->EasySetopt(handle, CURLOPT_USERAGENT, "ZivovaDuv"), CURLE_OK);
    curl->EasyCleanup(handle);
    // Missing, and present without libcurl's routines.
    EXPECT_EQ(LoadCurlRoutines("libzd-no-such-curl.so.4"), nullptr);
    // A real library that loads but lacks curl's routines, so it must still be refused.
    EXPECT_EQ(LoadCurlRoutines("libz.so.1"), nullptr);
}

}  // namespace
}  // namespace zivovaduv
