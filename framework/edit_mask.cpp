/*
 * Converts a framework edit mask to Qt's input mask notation one character at a time. The blank
 * character comes from the third section, or is "_" when there is none, and the second section is
 * ignored.
 */
#include "framework/edit_mask.h"

#include <QStringList>

namespace velkoran {

QString QtInputMask(const QString& editMask) {
    if (editMask.isEmpty()) {
        return {};
    }
    const QStringList sections = editMask.split(u';');
    // Example: "!99/99/00;1;_" and "!99/99/00" both give blank "_", while "!90:00;1;#" gives "#".
    const QString blank =
        sections.size() >= 3 && !sections[2].isEmpty() ? sections[2].left(1) : QStringLiteral("_");
    QString mask;
    const QString pattern = sections[0];
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        switch (c.unicode()) {
            case '!':
                break;
            // An escaped character is copied with its backslash, so it stays a literal in Qt too;
            // a trailing backslash is copied alone.
            case '\\':
                mask += c;
                if (i + 1 < pattern.size()) {
                    mask += pattern[++i];
                }
                break;
            case '0':
                mask += u'9';
                break;
            case '9':
                mask += u'0';
                break;
            case 'L':
                mask += u'A';
                break;
            case 'l':
                mask += u'a';
                break;
            case 'A':
                mask += u'N';
                break;
            case 'a':
                mask += u'n';
                break;
            case 'C':
                mask += u'X';
                break;
            case 'c':
                mask += u'x';
                break;
            // These characters pass through unchanged.
            case '#':
            case '>':
            case '<':
                mask += c;
                break;
            default:
                // Qt gives meaning to more letters than the framework does; the rest are literals.
                if (QStringLiteral("AaNnXxDdHhBb").contains(c)) {
                    mask += u'\\';
                }
                mask += c;
        }
    }
    // Example: "!LL-000;0;*" drops "!", maps L to A and 0 to 9, and becomes "AA-999;*".
    return mask + u';' + blank;
}

}  // namespace velkoran
