#pragma once

#include <curl/curl.h>

namespace zivovaduv {

// The routines of libcurl the web sending uses. libcurl and the many libraries it needs are
// loaded at the first transfer, not at every start of the program: most reports never go
// over the web.
struct TCurlRoutines {
    CURLcode (*GlobalInit)(long flags) = nullptr;
    CURL* (*EasyInit)() = nullptr;
    CURLcode (*EasySetopt)(CURL* handle, CURLoption option, ...) = nullptr;
    CURLcode (*EasyPerform)(CURL* handle) = nullptr;
    void (*EasyCleanup)(CURL* handle) = nullptr;
    const char* (*EasyStrerror)(CURLcode code) = nullptr;
    curl_slist* (*SlistAppend)(curl_slist* list, const char* text) = nullptr;
    void (*SlistFreeAll)(curl_slist* list) = nullptr;
};

// The routines of the named library, which stays loaded; none when it cannot be loaded or
// lacks one of them.
const TCurlRoutines* LoadCurlRoutines(const char* libraryName);

// libcurl's routines, loaded and initialised by the first call of the process; none when
// libcurl is missing, which a transfer reports as a library it cannot find.
const TCurlRoutines* CurlRoutines();

}  // namespace zivovaduv
