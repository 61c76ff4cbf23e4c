#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "exception/capture/stack/address_info.h"

namespace zivovaduv {

// The call-stack items of a report, innermost first, thread after thread.
class TZivovaDuvStackList {
  public:
    std::size_t Count() const { return items_.size(); }
    TZivovaDuvAddressInfo& GetItem(std::size_t index) { return items_[index]; }
    const TZivovaDuvAddressInfo& GetItem(std::size_t index) const { return items_[index]; }
    void Add(TZivovaDuvAddressInfo item) { items_.push_back(std::move(item)); }
    void Delete(std::size_t index) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void Clear() { items_.clear(); }

  private:
    std::vector<TZivovaDuvAddressInfo> items_;
};

// Index of the next item after Index with debug information (kinds 2 to 4) in the same
// module; -1 when none.
int FindNextItemOfModule(const TZivovaDuvStackList& list, std::size_t index);

// From FirstItem on, drops the items without debug information and those of the framework's
// "HandleException"; then, walking back from the second-to-last item, an item whose next
// item of the same module has the same address (a routine found twice, as in a recursion)
// keeps its place but loses its debug information (kind 0), so it is reported once.
void FilterStackList(TZivovaDuvStackList& list, std::size_t firstItem = 0);

}  // namespace zivovaduv
