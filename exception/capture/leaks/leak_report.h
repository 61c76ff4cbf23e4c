#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/capture/report_seam/report_seam.h"

// What the leak catcher hands to the exception processing: a bad free as soon as it
// happens, and at the end of the run the leaks, grouped, as one EMemoryLeak.
namespace zivovaduv {

enum class TBadFreeKind { None, Overrun, MultiFree };

// The report listing shows the first 1024 leaks; the totals count them all.
inline constexpr std::size_t kMaxListedLeaks = 1024;

// One leak, or a group of equal ones.
struct TLeak {
    std::string ClassName;  // "Data" for raw memory
    std::size_t Size = 0;   // of all blocks of the group
    std::size_t Count = 1;
    std::uint64_t Sequence = 0;
    bool IsObject = false;
    // The calls that allocated the block, innermost first.
    std::vector<std::uintptr_t> Stack;
};

// Takes the leak texts (105, 108, 109, 154, 155) of the processing options. They are kept
// in fixed buffers, which outlive the program's other objects.
void SetLeakTexts(const TZivovaDuvModuleOptions& options);

// Reports an EMemoryOverrun or EMultiFree of thread Tid at Caller; the processing walks
// the thread's stack itself.
void ReportBadFree(TBadFreeKind kind, pid_t tid, std::uintptr_t caller) noexcept;

// True when the two code addresses lie in one routine.
using TSameRoutine = std::function<bool(std::uintptr_t, std::uintptr_t)>;

// With kLeakGroupEqual, leaks with the same allocating address, class and size become one
// with their count and summed size. With kLeakFoldOwnedBlocks, a block allocated later
// through the routine that made a leaked object, called from the same place, is taken into
// that object's size.
std::vector<TLeak> GroupLeaks(std::vector<TLeak> leaks, std::uint8_t options,
                              const TSameRoutine& sameRoutine);

// "Memory Leak: Total size=96 - Count=3" in the current texts.
std::string LeakMessage(std::size_t totalSize, std::size_t count);

// The EMemoryLeak report of thread Tid: every stack address of the first kMaxListedLeaks
// leaks as a prepared stack item, the totals over all of them in the message.
TCapturedReport BuildLeakReport(const std::vector<TLeak>& leaks, pid_t tid);

}  // namespace zivovaduv
