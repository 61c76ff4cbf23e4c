#pragma once

#include <string_view>

class QTextDocument;

// Reads the RTF of the detailed dialog's pages into a text document: groups, the colour
// table, \cf, \b, \par, \tab, \pard, \tx and the escaped braces and backslash. Other control
// words and the font table are passed over.
namespace zivovaduv {

void LoadRichEditText(QTextDocument& document, std::string_view rtf);

}  // namespace zivovaduv
