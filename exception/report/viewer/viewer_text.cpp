/*
 * Converts between the library's Windows-1252 byte text and Qt's Unicode strings, passing through
 * UTF-8 in both directions.
 */
#include "exception/report/viewer/viewer_text.h"

#include "exception/base/utils/library_text.h"

namespace zivovaduv {

QString FromLibraryText(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string ToLibraryText(const QString& text) {
    return SystemText(text.toStdString());
}

}  // namespace zivovaduv
