#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace velkoran {

class TSQLConnection;

// The embedded engine started, and the databases the login panel reads attached, on a thread
// of their own while the main thread builds the main window: the show handler's own attaches
// then find the engine loaded and each database open in the process. Only the time moves: the
// show handler still attaches through its own connections and meets and reports any failure
// where it did. A connection to a server is left alone. Release lets the databases go; the
// thread is joined when the object goes.
class EngineWarmUp {
  public:
    explicit EngineWarmUp(const std::vector<const TSQLConnection*>& connections);
    ~EngineWarmUp();
    EngineWarmUp(const EngineWarmUp&) = delete;
    EngineWarmUp& operator=(const EngineWarmUp&) = delete;

    void Release();

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
    std::thread thread_;
};

}  // namespace velkoran
