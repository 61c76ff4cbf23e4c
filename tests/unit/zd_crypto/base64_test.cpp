#include "exception/base/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace zivovaduv {
namespace {

const struct {
    std::string bytes;
    std::string text;
} kRfc4648[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"ABC", "QUJD"},
};

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    for (const auto& v : kRfc4648) {
        EXPECT_EQ(Base64EncodeString(v.bytes), v.text);
        EXPECT_EQ(Base64EncodedLength(v.bytes.size()), v.text.size()) << v.text;
        EXPECT_EQ(Base64DecodeString(v.text), v.bytes) << v.text;
        EXPECT_EQ(Base64DecodedLength(v.text), v.bytes.size()) << v.text;
    }
}

TEST(Base64, RoundTripsEveryByteValueAtEveryTailLength) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes += static_cast<char>(255 - value);
    }
    for (std::size_t length : {254u, 255u, 256u}) {
        const std::string part = bytes.substr(0, length);
        const std::string text = Base64EncodeBuffer(part.data(), part.size());
        EXPECT_EQ(text.find_first_not_of(
                      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(Base64DecodeString(text), part) << length << " bytes";
    }
}

TEST(Base64, DecodesMalformedTextWithoutReadingPastIt) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        // A length that is not a multiple of four gives nothing at all.
        {"Q", ""},
        {"QUJDRA", ""},
        {"QUJDR", ""},
        // The padding of the last group decides the length, wherever the "=" sits in it.
        {"QQ=A", "A"},
        {"====", std::string(1, '\0')},
        // "=" in an earlier group and characters outside the alphabet count as 0.
        {"QQ==QUJD", std::string("A\0\0ABC", 6)},
        {"Q!==", "@"},
        {std::string("Q\xE9==", 4), "@"},
        {std::string("QQ\0=", 4), std::string("A\0", 2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64DecodeString(c.text), c.bytes) << c.text;
        EXPECT_EQ(Base64DecodedLength(c.text), c.bytes.size()) << c.text;
    }
}

}  // namespace
}  // namespace zivovaduv
