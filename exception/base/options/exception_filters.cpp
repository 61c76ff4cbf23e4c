/*
 * Keeps an ordered list of exception filters and, after every add, delete, clear or copy, calls
 * the owning options object's Changed so that the change can reach its change hook.
 */
#include "exception/base/options/exception_filters.h"

#include <stdexcept>
#include <string>

#include "exception/base/options/module_options.h"

namespace zivovaduv {

std::size_t TZivovaDuvExceptionsFilters::Add(const TZivovaDuvExceptionFilter& filter) {
    items_.push_back(filter);
    owner_.Changed();
    // The new filter always goes at the end, so its index is the old count.
    return items_.size() - 1;
}

void TZivovaDuvExceptionsFilters::Delete(std::size_t index) {
    if (index >= items_.size()) {
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    }
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    owner_.Changed();
}

void TZivovaDuvExceptionsFilters::Clear() {
    items_.clear();
    owner_.Changed();
}

void TZivovaDuvExceptionsFilters::Assign(const TZivovaDuvExceptionsFilters& source) {
    // Self-assignment copies nothing but still notifies the owner.
    if (&source != this) {
        items_ = source.items_;
    }
    owner_.Changed();
}

}  // namespace zivovaduv
