/*
 * Turns zlib result codes into zlib's own message texts, and throws EZLibError for any negative
 * code while passing other codes through, so that a call can be wrapped inline.
 */
#include "exception/report/zip/zlib_error.h"

#include <iterator>

namespace zivovaduv {

std::string ZLibErrorText(int code) {
    // Indexed by 2 - code, as zlib lays out its own table.
    static const char* const kTexts[] = {
        "need dictionary",     "stream end",   "",
        "file error",          "stream error", "data error",
        "insufficient memory", "buffer error", "incompatible version",
    };
    // Code 2 gives index 0, and code -6 gives index 8, the last entry.
    const int index = 2 - code;
    if (index < 0 || index >= static_cast<int>(std::size(kTexts))) {
        return "";
    }
    return kTexts[index];
}

int ZCheck(int code) {
    if (code < 0) {
        throw EZLibError(ZLibErrorText(code));
    }
    return code;
}

}  // namespace zivovaduv
