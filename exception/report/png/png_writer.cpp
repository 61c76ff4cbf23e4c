/*
 * Writes a palette image as a PNG stream: signature, IHDR, PLTE, IDAT chunks and IEND, each framed
 * by WriteChunk with its length and a CRC. TIdatWriter holds one deflate stream and one output
 * buffer of kPngIdatChunkSize bytes. Every fill of the buffer becomes an IDAT chunk, and Finish
 * writes what is left. Each row reaches the compressor as a filter byte and then Width indices, so
 * the RowSize padding never enters the file.
 */
#include "exception/report/png/png_writer.h"

#include <zlib.h>

#include <memory>
#include <string_view>

#include "exception/report/png/png_crc.h"
#include "exception/report/zip/zlib_error.h"

namespace zivovaduv {

namespace {

// PNG integers are big-endian.
void PutBigEndian32(std::vector<std::uint8_t>& stream, std::uint32_t value) {
    stream.push_back(static_cast<std::uint8_t>(value >> 24));
    stream.push_back(static_cast<std::uint8_t>(value >> 16));
    stream.push_back(static_cast<std::uint8_t>(value >> 8));
    stream.push_back(static_cast<std::uint8_t>(value));
}

void WriteChunk(std::vector<std::uint8_t>& stream, std::string_view type, const std::uint8_t* data,
                std::size_t size) {
    PutBigEndian32(stream, static_cast<std::uint32_t>(size));
    const std::size_t typeStart = stream.size();
    stream.insert(stream.end(), type.begin(), type.end());
    stream.insert(stream.end(), data, data + size);
    // The CRC covers type and data but not the length, and is read back from the bytes just
    // appended.
    const std::uint32_t crc =
        PngCrcUpdate(kPngCrcStart, stream.data() + typeStart, stream.size() - typeStart);
    PutBigEndian32(stream, PngCrcFinish(crc));
}

struct TDeflateEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};

// Deflates the rows into IDAT chunks, one each time the output buffer fills.
class TIdatWriter {
  public:
    // FOpen takes the stream only once deflateInit has been checked, so deflateEnd runs only on a
    // stream that was set up.
    explicit TIdatWriter(std::vector<std::uint8_t>& stream)
        : FStream(stream), FBuffer(new std::uint8_t[kPngIdatChunkSize]) {
        ZCheck(deflateInit(&FZ, Z_BEST_COMPRESSION));
        FOpen.reset(&FZ);
        ResetOutput();
    }

    void Deflate(const std::uint8_t* data, std::size_t size, int flush) {
        FZ.next_in = const_cast<Bytef*>(data);
        FZ.avail_in = static_cast<uInt>(size);
        for (;;) {
            // Z_BUF_ERROR only says no progress was possible; the loop ends on it.
            const int result = deflate(&FZ, flush);
            if (result != Z_BUF_ERROR) {
                ZCheck(result);
            }
            const bool full = FZ.avail_out == 0;
            if (full) {
                WriteChunk(FStream, "IDAT", FBuffer.get(), kPngIdatChunkSize);
                ResetOutput();
            }
            // With Z_FINISH the loop runs until the stream ends. Otherwise it runs until all input
            // is taken and the buffer did not fill, since a full buffer may leave output pending.
            if (flush == Z_FINISH ? result == Z_STREAM_END : FZ.avail_in == 0 && !full) {
                break;
            }
        }
    }

    void Finish() {
        Deflate(nullptr, 0, Z_FINISH);
        // This is what the buffer holds after the last full chunk; it is empty when the stream
        // ended exactly on a chunk boundary.
        const std::size_t rest = kPngIdatChunkSize - FZ.avail_out;
        if (rest > 0) {
            WriteChunk(FStream, "IDAT", FBuffer.get(), rest);
        }
    }

  private:
    void ResetOutput() {
        FZ.next_out = FBuffer.get();
        FZ.avail_out = static_cast<uInt>(kPngIdatChunkSize);
    }

    std::vector<std::uint8_t>& FStream;
    std::unique_ptr<std::uint8_t[]> FBuffer;
    z_stream FZ{};
    // Declared after FZ and FBuffer, so deflateEnd runs before either is destroyed.
    std::unique_ptr<z_stream, TDeflateEnd> FOpen;
};

}  // namespace

void WritePNG(const TIndexedImage& image, std::vector<std::uint8_t>& stream) {
    static constexpr std::uint8_t signature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    stream.insert(stream.end(), std::begin(signature), std::end(signature));

    std::vector<std::uint8_t> header;
    PutBigEndian32(header, static_cast<std::uint32_t>(image.Width));
    PutBigEndian32(header, static_cast<std::uint32_t>(image.Height));
    // Bit depth 8 and colour type 3, then compression, filter and interlace methods 0.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    WriteChunk(stream, "IHDR", header.data(), header.size());

    // All 256 entries are written, three bytes each, the unused black ones included.
    std::uint8_t palette[768];
    for (std::size_t i = 0; i < image.Palette.size(); ++i) {
        palette[i * 3] = image.Palette[i].Red;
        palette[i * 3 + 1] = image.Palette[i].Green;
        palette[i * 3 + 2] = image.Palette[i].Blue;
    }
    WriteChunk(stream, "PLTE", palette, sizeof palette);

    TIdatWriter idat(stream);
    static constexpr std::uint8_t noFilter = 0;
    for (int y = 0; y < image.Height; ++y) {
        idat.Deflate(&noFilter, 1, Z_NO_FLUSH);
        idat.Deflate(image.Indices.data() + static_cast<std::size_t>(y) * image.RowSize,
                     static_cast<std::size_t>(image.Width), Z_NO_FLUSH);
    }
    idat.Finish();

    WriteChunk(stream, "IEND", nullptr, 0);
}

}  // namespace zivovaduv
