#pragma once

#include <cstddef>

// Looking at memory that may be unmapped or corrupt without faulting. The probes read
// through the kernel, so a bad address gives an error code instead of a signal; they are
// safe in signal handlers.
namespace zivovaduv {

// True when every byte of the range can be read.
bool IsValidBlockAddr(const void* address, std::size_t size) noexcept;

// Copies Size bytes when all are readable; false (and nothing copied) otherwise.
bool SafeRead(const void* address, void* buffer, std::size_t size) noexcept;

// True when Text is readable up to a terminator within MaxLength bytes and is not empty.
bool IsReadableString(const char* text, std::size_t maxLength) noexcept;

// True when Object looks like a live polymorphic C++ object: the object, its virtual
// table pointer, the type record and the type's name are all readable.
bool IsValidObject(const void* object) noexcept;

// Reserves 16 MB of address space without access, and gives it back; freeing it when
// memory runs out leaves room for reporting.
bool ReserveEmergencyMemory() noexcept;
void ReleaseEmergencyMemory() noexcept;

}  // namespace zivovaduv
