#pragma once

// What ends the program through std::terminate is reported: an exception nobody caught, one
// that left a noexcept function, one escaping a framework thread's procedure. Then the
// handler that was there before ends the program as it would have.
namespace zivovaduv {

void InstallTerminateHandler();
void UninstallTerminateHandler();

}  // namespace zivovaduv
