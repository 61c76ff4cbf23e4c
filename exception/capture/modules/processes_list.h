#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zivovaduv {

struct TZivovaDuvProcessInfo {
    std::uint32_t ProcessID = 0;
    std::string FileName;  // full path of the executable
    std::string Description;
    std::string Version;
    std::uint32_t PriorityClass = 0;  // 0 when not known
    std::uint64_t Memory = 0;         // resident bytes, 0 when not known
    std::uint32_t Threads = 0;
};

class TZivovaDuvProcessesList {
  public:
    std::size_t Count() const { return items_.size(); }
    const TZivovaDuvProcessInfo& GetItem(std::size_t index) const { return items_[index]; }
    void Add(TZivovaDuvProcessInfo item) { items_.push_back(std::move(item)); }
    void Delete(std::size_t index) {
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    void Clear() { items_.clear(); }
    void SortByID();

  private:
    std::vector<TZivovaDuvProcessInfo> items_;
};

// Every process of the machine whose executable this user may read, from /proc, sorted by
// id; a process that cannot be read is left out.
std::unique_ptr<TZivovaDuvProcessesList> CreateProcessesList();

// One process from /proc; false when it cannot be read.
bool ReadProcessInfo(std::uint32_t processId, TZivovaDuvProcessInfo& info);

}  // namespace zivovaduv
