/*
 * Turns the leak catcher's findings into captured reports. A bad free is dispatched at once. At
 * the end of the run, the leaked blocks are sorted by allocation sequence, optionally grouped or
 * folded into their owners, and built into one EMemoryLeak report. The message texts live in a
 * heap object that is never freed, so reports made after static destruction can still read them.
 * SetLeakTexts replaces the default texts with those of the processing options.
 */
#include "exception/capture/leaks/leak_report.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "exception/base/options/customized_texts.h"
#include "exception/capture/leaks/leak_catcher.h"

namespace zivovaduv {

namespace {

// Indices into the customized texts, used both for the defaults and for the processing options.
constexpr int kMemoryLeakText = 105;
constexpr int kTotalSizeText = 108;
constexpr int kCountText = 109;
constexpr int kMultiFreeText = 154;
constexpr int kOverrunText = 155;
// Class names are cut to this many characters in each prepared stack item.
constexpr std::size_t kMaxClassName = 64;

// A text that stays readable after the program's static objects are destroyed.
struct TFixedText {
    char Text[256];
    void Set(std::string_view text) {
        // Longer texts are cut to 255 bytes so the terminating zero always fits.
        const std::size_t size = std::min(text.size(), sizeof Text - 1);
        std::memcpy(Text, text.data(), size);
        Text[size] = '\0';
    }
};

struct TLeakTexts {
    TFixedText MemoryLeak, TotalSize, Count, MultiFree, Overrun;
};

TLeakTexts MakeDefaultTexts() {
    TLeakTexts texts{};
    const TZivovaDuvTexts& defaults = DefaultCustomizedTexts();
    texts.MemoryLeak.Set(defaults[kMemoryLeakText]);
    texts.TotalSize.Set(defaults[kTotalSizeText]);
    texts.Count.Set(defaults[kCountText]);
    texts.MultiFree.Set(defaults[kMultiFreeText]);
    texts.Overrun.Set(defaults[kOverrunText]);
    return texts;
}

// Never freed: the leaks are reported at the library's end, after the static objects.
TLeakTexts& Texts() {
    static auto* texts = new TLeakTexts(MakeDefaultTexts());
    return *texts;
}

std::uintptr_t CallSite(const TLeak& leak) {
    return leak.Stack.empty() ? 0 : leak.Stack.front();
}

// Leak Son was allocated while the routine that made object Owner ran, called from the
// same place: one of its frames lies in that routine and the next one is the routine's own
// return address.
bool IsOwnedBy(const TLeak& son, const TLeak& owner, const TSameRoutine& sameRoutine) {
    // Only an object allocated before the son can own it, and only if its stack has two frames:
    // the call site inside its making routine and that routine's return address.
    if (!owner.IsObject || son.Sequence <= owner.Sequence || owner.Stack.size() < 2) {
        return false;
    }
    // Example: owner stack {A, B} and son stack {X, A2, B}, where A2 lies in A's routine, match at
    // frame 1. Writing frame + 1 < size keeps an empty son stack from underflowing.
    for (std::size_t frame = 0; frame + 1 < son.Stack.size(); ++frame) {
        if (son.Stack[frame + 1] == owner.Stack[1] &&
            sameRoutine(son.Stack[frame], owner.Stack[0])) {
            return true;
        }
    }
    return false;
}

}  // namespace

void SetLeakTexts(const TZivovaDuvModuleOptions& options) {
    TLeakTexts& texts = Texts();
    texts.MemoryLeak.Set(options.Text(kMemoryLeakText));
    texts.TotalSize.Set(options.Text(kTotalSizeText));
    texts.Count.Set(options.Text(kCountText));
    texts.MultiFree.Set(options.Text(kMultiFreeText));
    texts.Overrun.Set(options.Text(kOverrunText));
}

void ReportBadFree(TBadFreeKind kind, pid_t tid, std::uintptr_t caller) noexcept {
    // Building the report allocates strings and may throw, but this function is noexcept.
    try {
        TCapturedReport report;
        const bool overrun = kind == TBadFreeKind::Overrun;
        report.ExceptionClass = overrun ? "EMemoryOverrun" : "EMultiFree";
        report.Message = overrun ? Texts().Overrun.Text : Texts().MultiFree.Text;
        report.ThreadId = tid;
        report.Address = caller;
        DispatchCapturedReport(report);
    } catch (...) {
        // Out of memory while reporting a bad free: the free itself went through.
    }
}

std::vector<TLeak> GroupLeaks(std::vector<TLeak> leaks, std::uint8_t options,
                              const TSameRoutine& sameRoutine) {
    // After this sort, the earliest block of each group is the one whose stack and sequence the
    // group keeps.
    std::sort(leaks.begin(), leaks.end(),
              [](const TLeak& a, const TLeak& b) { return a.Sequence < b.Sequence; });
    if ((options & kLeakGroupEqual) != 0) {
        std::vector<TLeak> grouped;
        std::map<std::tuple<std::uintptr_t, std::string, std::size_t>, std::size_t> groups;
        for (TLeak& leak : leaks) {
            const auto key = std::make_tuple(CallSite(leak), leak.ClassName, leak.Size);
            // The map holds each key's index in grouped. On a repeated key, that entry absorbs the
            // size and count. For example, three 32-byte Data blocks from one call site become one
            // leak with Size 96 and Count 3.
            const auto [at, added] = groups.try_emplace(key, grouped.size());
            if (added) {
                grouped.push_back(std::move(leak));
            } else {
                grouped[at->second].Size += leak.Size;
                grouped[at->second].Count += leak.Count;
            }
        }
        leaks = std::move(grouped);
    }
    if ((options & kLeakFoldOwnedBlocks) != 0) {
        std::vector<bool> folded(leaks.size(), false);
        for (std::size_t son = 0; son < leaks.size(); ++son) {
            for (std::size_t owner = 0; owner < leaks.size(); ++owner) {
                // Each son folds into the first eligible owner only, and only its Size moves; its
                // Count is not added. An owner already folded away cannot take sons.
                if (owner != son && !folded[owner] &&
                    IsOwnedBy(leaks[son], leaks[owner], sameRoutine)) {
                    leaks[owner].Size += leaks[son].Size;
                    folded[son] = true;
                    break;
                }
            }
        }
        std::vector<TLeak> kept;
        for (std::size_t at = 0; at < leaks.size(); ++at) {
            if (!folded[at]) {
                kept.push_back(std::move(leaks[at]));
            }
        }
        leaks = std::move(kept);
    }
    return leaks;
}

std::string LeakMessage(std::size_t totalSize, std::size_t count) {
    const TLeakTexts& texts = Texts();
    return std::string(texts.MemoryLeak.Text) + ": " + texts.TotalSize.Text + "=" +
           std::to_string(totalSize) + " - " + texts.Count.Text + "=" + std::to_string(count);
}

TCapturedReport BuildLeakReport(const std::vector<TLeak>& leaks, pid_t tid) {
    TCapturedReport report;
    report.ExceptionClass = "EMemoryLeak";
    report.ThreadId = tid;
    std::size_t totalSize = 0;
    std::size_t count = 0;
    // Totals run over every leak, but only the first kMaxListedLeaks add stack items. Each item
    // carries its leak's number so the listing can tell leaks apart.
    for (std::size_t number = 0; number < leaks.size(); ++number) {
        const TLeak& leak = leaks[number];
        totalSize += leak.Size;
        count += leak.Count;
        if (number >= kMaxListedLeaks) {
            continue;
        }
        const std::string name = leak.ClassName.substr(0, kMaxClassName);
        for (const std::uintptr_t address : leak.Stack) {
            report.PreparedStack.push_back({address, name, leak.Size, leak.Count, number});
        }
    }
    if (!report.PreparedStack.empty()) {
        // The report's address is the innermost frame of the first listed leak that has a stack.
        report.Address = report.PreparedStack.front().Address;
    }
    report.Message = LeakMessage(totalSize, count);
    return report;
}

}  // namespace zivovaduv
