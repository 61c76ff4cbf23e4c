#pragma once

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeinfo>

#include "exception/processing/exception_record.h"
#include "exception/report/log/log_session.h"

// What the processing keeps from one exception to the next.
namespace zivovaduv {

struct TProcessingState {
    // The processing lock; the same thread may enter again (an event handler's raise).
    std::recursive_mutex Lock;
    TZivovaDuvExceptionRecord Record;
    std::atomic<TZivovaDuvExceptionRecord*> InProgress{nullptr};
    std::atomic<pid_t> RaisingThread{0};
    // The object of the last exception the processing took up, and its class: what the
    // terminate handler needs not report again, what the internal-error log names.
    std::atomic<const void*> LastReportedObject{nullptr};
    std::atomic<const std::type_info*> LastExceptionType{nullptr};
    // The posted procedure the raising thread runs while it waits.
    std::mutex PostLock;
    std::function<void()> Posted;
    std::atomic<bool> HasPosted{false};
    std::atomic<int> Section{0};
    bool Inline = false;
    std::unique_ptr<TZivovaDuvStackList> CallStack;
    TLogSession Log;
    std::time_t ExceptionTime = 0;
    std::string ExceptionID;
    int ExceptionCount = 0;
    std::string ReportMessage;
    std::deque<std::string> RecentExceptionTimes;
};

TProcessingState& ProcessingState();

// Marks the calling thread as running the processing road; its own raises are not reported.
void SetInsideProcessing(bool inside);

}  // namespace zivovaduv
