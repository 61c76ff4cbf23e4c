#pragma once

#include <ctime>
#include <string>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace zivovaduv {

// A libzip data source over bytes already in memory that reports the given modification time.
// libzip 1.7 keys the check byte of the traditional encryption header to the source's time,
// not to the time set on the entry, so the time must come from the source or the right
// password would be refused. Owns the bytes once created; nullptr on failure.
zip_source_t* CreateMemorySource(zip_t* archive, std::string bytes, std::time_t modified);

}  // namespace zivovaduv
