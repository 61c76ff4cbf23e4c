/*
 * Supplies libzip with entry data from a string held in a heap MemorySource. CreateMemorySource
 * hands the object to zip_source_function, and from then on libzip drives Serve with commands.
 * OPEN rewinds, READ copies the next bytes, STAT reports the size and the stored time, and FREE
 * deletes the object, so no other code may free it.
 */
#include "exception/report/zip/memory_source.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zivovaduv {

namespace {

struct MemorySource {
    MemorySource(std::string bytes, std::time_t modified)
        : Bytes(std::move(bytes)), Modified(modified) {
        zip_error_init(&Error);
    }
    ~MemorySource() { zip_error_fini(&Error); }

    std::string Bytes;
    std::time_t Modified;
    std::size_t Offset = 0;
    zip_error_t Error;
};

zip_int64_t Serve(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* source = static_cast<MemorySource*>(state);
    switch (command) {
        case ZIP_SOURCE_OPEN:
            // Rewinding here lets the source be opened and read more than once.
            source->Offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            // Copies at most what is left; at the end the count is 0, which ends the read.
            const std::size_t count = static_cast<std::size_t>(
                std::min<zip_uint64_t>(length, source->Bytes.size() - source->Offset));
            std::memcpy(data, source->Bytes.data() + source->Offset, count);
            source->Offset += count;
            return static_cast<zip_int64_t>(count);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            // Yields nullptr, with Error set, when the buffer is too small for a zip_stat_t.
            auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->Error);
            if (stat == nullptr) {
                return -1;
            }
            zip_stat_init(stat);
            stat->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            stat->size = source->Bytes.size();
            stat->mtime = source->Modified;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->Error, data, length);
        case ZIP_SOURCE_FREE:
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source->Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

zip_source_t* CreateMemorySource(zip_t* archive, std::string bytes, std::time_t modified) {
    auto* state = new MemorySource(std::move(bytes), modified);
    zip_source_t* source = zip_source_function(archive, Serve, state);
    // When no source is made, the state was not handed over, so it is deleted here and the bytes
    // go with it.
    if (source == nullptr) {
        delete state;
    }
    return source;
}

}  // namespace zivovaduv
