#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "exception/report/viewer_channel/viewer_messages.h"

// The library's texts are Windows-1252; the viewer's widgets hold Unicode.
namespace zivovaduv {

QString FromLibraryText(std::string_view text);
// Characters the code page lacks become "?"; line breaks become CR LF.
std::string ToLibraryText(const QString& text);

// Customised text N of a show request, for a widget.
inline QString RequestText(const TViewerShowRequest& request, int number) {
    return FromLibraryText(request.CustomizedText(number));
}

}  // namespace zivovaduv
