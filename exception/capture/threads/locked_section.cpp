/*
 * Per-thread count of nested locked sections; it is zero on every new thread.
 */
#include "exception/capture/threads/locked_section.h"

namespace zivovaduv::detail {

__attribute__((tls_model("initial-exec"))) constinit thread_local unsigned lockedSections = 0;

}  // namespace zivovaduv::detail
