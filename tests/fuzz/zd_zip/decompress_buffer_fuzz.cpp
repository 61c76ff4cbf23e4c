#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "exception/report/zip/decompress_buffer.h"
#include "exception/report/zip/zlib_error.h"

// Arbitrary input either raises EZLibError or yields exactly what one plain inflate call with
// room to spare produces from it, with no error found on the way.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::uint8_t> output;
    try {
        output = zivovaduv::ZDecompressBuffer(data, size);
    } catch (const zivovaduv::EZLibError&) {
        return 0;
    }
    std::vector<std::uint8_t> reference(output.size() + 1);
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = reference.data();
    stream.avail_out = static_cast<uInt>(reference.size());
    const int result = inflate(&stream, Z_NO_FLUSH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || produced != output.size() ||
        !std::equal(output.begin(), output.end(), reference.begin())) {
        std::abort();
    }
    return 0;
}
