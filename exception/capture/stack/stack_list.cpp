/*
 * Trims a call-stack list from FirstItem on. It deletes items without routine-level debug
 * information and items whose routine name contains "HandleException". It then demotes to unknown
 * any item whose routine start equals that of the next later item with debug information in the
 * same module.
 */
#include "exception/capture/stack/stack_list.h"

namespace zivovaduv {

int FindNextItemOfModule(const TZivovaDuvStackList& list, std::size_t index) {
    const TZivovaDuvAddressInfo& item = list.GetItem(index);
    for (std::size_t next = index + 1; next < list.Count(); ++next) {
        const TZivovaDuvAddressInfo& candidate = list.GetItem(next);
        if (HasDebugInfo(candidate) && candidate.Module == item.Module) {
            return static_cast<int>(next);
        }
    }
    return -1;
}

void FilterStackList(TZivovaDuvStackList& list, std::size_t firstItem) {
    // Walking backwards keeps indices not yet visited valid after Delete.
    for (std::size_t i = list.Count(); i-- > firstItem;) {
        const TZivovaDuvAddressInfo& item = list.GetItem(i);
        if (!HasDebugInfo(item) || item.ProcName.find("HandleException") != std::string::npos) {
            list.Delete(i);
        }
    }
    if (list.Count() < 2) {
        return;
    }
    // The last item has no later one, so the walk starts before it. Later items are demoted first
    // and are then skipped in comparisons.
    for (std::size_t i = list.Count() - 1; i-- > firstItem;) {
        const int next = FindNextItemOfModule(list, i);
        if (next >= 0 &&
            list.GetItem(static_cast<std::size_t>(next)).Address == list.GetItem(i).Address) {
            list.GetItem(i).Kind = kAddressUnknown;
        }
    }
}

}  // namespace zivovaduv
