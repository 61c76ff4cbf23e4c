/*
 * Checks ZDecompressBuffer against zlib's own deflate. Data of several sizes and ratios is
 * compressed by a local helper and must inflate back byte for byte. Cut, damaged or
 * dictionary-bound streams must raise EZLibError carrying zlib's text for the code.
 */
#include "exception/report/zip/decompress_buffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "exception/report/zip/zlib_error.h"

namespace zivovaduv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Compresses at level 9 in one deflate call with Z_FINISH; the output is sized by deflateBound so
// one call suffices, then trimmed to total_out.
Bytes Compress(const Bytes& data, const std::string& dictionary = "") {
    z_stream stream{};
    deflateInit(&stream, 9);
    // A preset dictionary makes the stream need that dictionary to inflate, which the
    // need-dictionary case uses.
    if (!dictionary.empty()) {
        deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                             static_cast<uInt>(dictionary.size()));
    }
    Bytes out(deflateBound(&stream, data.size()));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

Bytes Inflate(const Bytes& input) {
    return ZDecompressBuffer(input.data(), input.size());
}

// The fixed seed gives the same bytes on every run; values fall in 0 to distinctBytes - 1, so
// small counts compress well and 256 barely at all.
Bytes Sample(std::size_t length, int distinctBytes) {
    std::mt19937 random(141);
    Bytes data(length);
    for (auto& byte : data) {
        byte = static_cast<std::uint8_t>(random() % distinctBytes);
    }
    return data;
}

TEST(ZDecompressBuffer, InflatesWholeStreamsOfAnyRatio) {
    const struct {
        const char* what;
        Bytes data;
    } cases[] = {
        {"nothing", {}},
        {"one byte", {'x'}},
        {"incompressible", Sample(5000, 256)},
        // Output hundreds of times the input: the buffer grows many steps.
        {"zeros", Bytes(300000, 0)},
        {"text-like", Sample(70000, 20)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Inflate(Compress(c.data)), c.data) << c.what;
    }
}

// Keeping 0 or 2 bytes leaves at most the header; half cuts the body, and all but one byte cuts
// the last checksum byte.
TEST(ZDecompressBuffer, RaisesWhenTheStreamEndsEarly) {
    const Bytes packed = Compress(Sample(200000, 16));
    for (const std::size_t kept :
         {std::size_t{0}, std::size_t{2}, packed.size() / 2, packed.size() - 1}) {
        EXPECT_THROW(ZDecompressBuffer(packed.data(), kept), EZLibError) << kept;
    }
}

TEST(ZDecompressBuffer, RaisesOnDamagedDataAndMissingDictionary) {
    Bytes badHeader = Compress(Sample(1000, 20));
    // Flipping a bit of the first byte damages the stream header.
    badHeader[0] ^= 0x01;
    Bytes badBody = Compress(Sample(100000, 256));
    badBody[badBody.size() / 2] ^= 0xFF;
    badBody[badBody.size() / 2 + 1] ^= 0xFF;
    Bytes badChecksum = Compress(Sample(1000, 20));
    // The last byte belongs to the Adler-32 trailer, so only the checksum is wrong while the body
    // inflates.
    badChecksum.back() ^= 0x01;
    const struct {
        const char* what;
        Bytes input;
        const char* text;
    } cases[] = {
        {"header", badHeader, "data error"},
        {"checksum", badChecksum, "data error"},
        {"body", badBody, "data error"},
        {"dictionary", Compress(Sample(1000, 20), "preset words"), "need dictionary"},
    };
    for (const auto& c : cases) {
        try {
            Inflate(c.input);
            ADD_FAILURE() << "no exception for the damaged " << c.what;
        } catch (const EZLibError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.what;
        }
    }
}

}  // namespace
}  // namespace zivovaduv
