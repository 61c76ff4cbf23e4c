#include "exception/report/viewer/viewer_text.h"

#include <QHash>

#include "exception/report/mail/cp1252_utf8.h"

namespace zivovaduv {

QString FromLibraryText(std::string_view text) {
    return QString::fromStdString(Cp1252ToUtf8(text));
}

std::string ToLibraryText(const QString& text) {
    static const QHash<char32_t, char> codePage = [] {
        QHash<char32_t, char> table;
        for (int byte = 1; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const QString unicode = FromLibraryText(std::string_view(&c, 1));
            table.insert(unicode.toUcs4().value(0), c);
        }
        return table;
    }();
    std::string result;
    for (const char32_t c : text.toUcs4()) {
        result += codePage.value(c, '?');
    }
    return result;
}

}  // namespace zivovaduv
