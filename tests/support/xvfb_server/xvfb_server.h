#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace velkoran::testing {

// An Xvfb of the test's own, on a display number the server picks itself (so tests run in
// parallel never share one), listening on its local socket only; stopped with the object.
//
// It never resets when its last client leaves: a reset drops the connections that arrive
// meanwhile, and a program starting just as a short-lived client (xdotool) leaves would then
// fail with "could not connect to display".
class XvfbServer {
  public:
    // Screen as Xvfb's "-screen 0" takes it (1280x1024x24); ExtraOptions are added as given
    // ({"-dpi", "96"}).
    explicit XvfbServer(const std::string& screen,
                        const std::vector<std::string>& extraOptions = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty when the server did not come up.
    const std::string& Name() const { return name_; }

  private:
    void Stop();

    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace velkoran::testing
