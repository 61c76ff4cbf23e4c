#include "exception/report/zip/decompress_buffer.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

#include "exception/report/zip/zlib_error.h"

namespace zivovaduv {

namespace {

class InflateStream {
  public:
    InflateStream() { ZCheck(inflateInit(&FStream)); }
    ~InflateStream() { inflateEnd(&FStream); }
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    z_stream& Get() { return FStream; }

  private:
    z_stream FStream{};
};

uInt Chunk(std::size_t available) {
    return static_cast<uInt>(std::min<std::size_t>(available, UINT_MAX));
}

}  // namespace

std::vector<std::uint8_t> ZDecompressBuffer(const void* input, std::size_t inputSize) {
    // At least one step, so that even an empty input gives inflate room to make progress.
    const std::size_t delta = std::max<std::size_t>((inputSize + 255) / 256 * 256, 256);
    std::vector<std::uint8_t> output(delta);
    const auto* in = static_cast<const Bytef*>(input);
    std::size_t consumed = 0;
    std::size_t produced = 0;

    InflateStream inflater;
    z_stream& stream = inflater.Get();
    int result;
    do {
        if (produced == output.size()) {
            output.resize(output.size() + delta);
        }
        stream.next_in = const_cast<Bytef*>(in + consumed);
        stream.avail_in = Chunk(inputSize - consumed);
        stream.next_out = output.data() + produced;
        stream.avail_out = Chunk(output.size() - produced);
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        consumed += inBefore - stream.avail_in;
        produced += outBefore - stream.avail_out;
    } while (result == Z_OK);

    // Z_BUF_ERROR says no further progress was possible: the stream ended early, and what
    // came out of it is not the data that went in.
    if (result != Z_STREAM_END) {
        throw EZLibError(ZLibErrorText(result));
    }
    output.resize(produced);
    return output;
}

}  // namespace zivovaduv
