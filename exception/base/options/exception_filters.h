#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exception filters: which exceptions get which report, chosen by class name.
namespace zivovaduv {

class TZivovaDuvModuleOptions;

struct TZivovaDuvExceptionFilter {
    bool Active = false;
    std::string ExceptionClassName;        // matches the class or any ancestor of that name
    std::string ExceptionMessage;          // replaces the message shown when not empty
    std::uint8_t HandlerType = 0;          // 0 any, 1 handled only, 2 unhandled only
    std::uint8_t FilterDialogType = 0;     // 0 none, 1 the options' choice, 2 message box,
                                           // 3 error-report dialog, 4 detailed dialog
    std::uint8_t FilterActionType = 0;     // 0 not reported (false), 1 not reported (true),
                                           // 2 reported
    std::uint8_t FilterTerminateType = 0;  // 0 nothing, 1 terminate, 2 restart

    bool operator==(const TZivovaDuvExceptionFilter&) const = default;
};

// The filters of one options object; every change tells the owner.
class TZivovaDuvExceptionsFilters {
  public:
    explicit TZivovaDuvExceptionsFilters(TZivovaDuvModuleOptions& owner) : owner_(owner) {}
    TZivovaDuvExceptionsFilters(const TZivovaDuvExceptionsFilters&) = delete;
    TZivovaDuvExceptionsFilters& operator=(const TZivovaDuvExceptionsFilters&) = delete;

    std::size_t Add(const TZivovaDuvExceptionFilter& filter);
    void Delete(std::size_t index);
    void Clear();
    void Assign(const TZivovaDuvExceptionsFilters& source);

    std::size_t Count() const { return items_.size(); }
    const TZivovaDuvExceptionFilter& operator[](std::size_t index) const {
        return items_.at(index);
    }
    const std::vector<TZivovaDuvExceptionFilter>& Items() const { return items_; }

  private:
    TZivovaDuvModuleOptions& owner_;
    std::vector<TZivovaDuvExceptionFilter> items_;
};

}  // namespace zivovaduv
