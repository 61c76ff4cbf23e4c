#pragma once

#include <chrono>

namespace velkoran {

// Detaches every database the Firebird client still holds and stops its engine, which then
// takes its lock, monitor and trace files out of the lock folder. A process that ends without
// its exit handlers would leave them there, and a new trace file with every such end. Waits at
// most `deadline`: a client that has not finished by then (a server that no longer answers) is
// left as it is, and the caller goes on.
void ShutDownDatabaseClient(std::chrono::milliseconds deadline) noexcept;

}  // namespace velkoran
