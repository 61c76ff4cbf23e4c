#pragma once

#include <dlfcn.h>

#include <cstdio>

#include "exception/capture/report_seam/report_seam.h"

// Stands in for the exception processing: prints every report it is handed, one line for
// the report and one per prepared stack item, for the test that runs this program.
namespace leak_children {

inline bool InThisProgram(std::uintptr_t address) {
    Dl_info here{};
    Dl_info there{};
    dladdr(reinterpret_cast<const void*>(&InThisProgram), &here);
    return dladdr(reinterpret_cast<const void*>(address), &there) != 0 &&
           there.dli_fbase == here.dli_fbase;
}

inline void PrintReport(const zivovaduv::TCapturedReport& report) {
    std::printf("REPORT|%s|%s|%d\n", report.ExceptionClass.c_str(), report.Message.c_str(),
                InThisProgram(report.Address) ? 1 : 0);
    for (const zivovaduv::TPreparedStackItem& item : report.PreparedStack) {
        std::printf("ITEM|%zu|%s|%zu|%zu|%d\n", item.Leak, item.ClassName.c_str(), item.Size,
                    item.Count, InThisProgram(item.Address) ? 1 : 0);
    }
    std::fflush(stdout);
}

struct TInstall {
    TInstall() { zivovaduv::SetReportDispatcher(PrintReport); }
};
inline TInstall install;

}  // namespace leak_children
