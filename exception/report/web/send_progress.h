#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zivovaduv {

// The send-progress dialog as the web senders drive it: a status line and a bar of 0..100.
class TSendProgressSink {
  public:
    virtual ~TSendProgressSink() = default;
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void SetBar(std::int32_t value) = 0;
};

// The uploads' progress: step 0 before connecting, 1 once connected, 2 after each block
// written, with the byte counts of the whole upload.
using TUploadProgress =
    std::function<void(std::uint8_t step, std::uint32_t total, std::uint32_t done)>;

}  // namespace zivovaduv
