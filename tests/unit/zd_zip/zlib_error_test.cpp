/*
 * Checks ZCheck. Each negative zlib code raises EZLibError whose text is zlib's message for that
 * code, and a code zlib gives no text for raises an empty text. Each non-negative code is returned
 * unchanged.
 */
#include "exception/report/zip/zlib_error.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace zivovaduv {
namespace {

TEST(ZCheck, RaisesZlibsTextForNegativeCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {Z_ERRNO, "file error"},
        {Z_STREAM_ERROR, "stream error"},
        {Z_DATA_ERROR, "data error"},
        {Z_MEM_ERROR, "insufficient memory"},
        {Z_BUF_ERROR, "buffer error"},
        {Z_VERSION_ERROR, "incompatible version"},
        {-7, ""},
    };
    for (const auto& c : cases) {
        try {
            ZCheck(c.code);
            ADD_FAILURE() << "no exception for " << c.code;
        } catch (const EZLibError& error) {
            EXPECT_STREQ(error.what(), c.text) << c.code;
        }
    }
}

TEST(ZCheck, PassesNonNegativeCodesThrough) {
    // 5 is not a zlib code, yet as a non-negative value it passes through like Z_OK.
    for (const int code : {Z_OK, Z_STREAM_END, Z_NEED_DICT, 5}) {
        EXPECT_EQ(ZCheck(code), code);
    }
    EXPECT_EQ(ZLibErrorText(Z_STREAM_END), "stream end");
    EXPECT_EQ(ZLibErrorText(Z_NEED_DICT), "need dictionary");
}

}  // namespace
}  // namespace zivovaduv
