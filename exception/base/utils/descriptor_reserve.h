#pragma once

// A few descriptors the library holds from its start and gives back when a report needs
// files: a program that has spent all of its own (on sockets or files it never closed) must
// not lose the report of what that leads to.
namespace zivovaduv {

// Takes what is missing of the reserve.
void ReserveDescriptors() noexcept;
// Gives the reserve back. Safe on the signal path.
void ReleaseDescriptors() noexcept;

}  // namespace zivovaduv
