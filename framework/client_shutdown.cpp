#include "framework/client_shutdown.h"

#include <ibase.h>

#include <exception>
#include <future>
#include <thread>

namespace velkoran {

void ShutDownDatabaseClient(std::chrono::milliseconds deadline) noexcept {
    try {
        std::packaged_task<void()> shutdown([deadline] {
            fb_shutdown(static_cast<unsigned>(deadline.count()), fb_shutrsn_exit_called);
        });
        std::future<void> done = shutdown.get_future();
        // A shutdown still running at the deadline goes with the process that ends.
        std::thread(std::move(shutdown)).detach();
        done.wait_for(deadline);
    } catch (const std::exception&) {
        // No thread or memory to run it with: the process ends with the files left, as it
        // would have without this.
    }
}

}  // namespace velkoran
