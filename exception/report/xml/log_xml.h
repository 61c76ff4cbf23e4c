#pragma once

#include <string>
#include <string_view>

#include "exception/base/crypto/tea.h"
#include "exception/report/xml/xml_item.h"

// The XML copy of the log for trackers and pages that read reports automatically: each
// stored report is taken apart again (general fields, call stack by thread, modules,
// processes, assembler, CPU) into a "Log" element of one "Doc".
namespace zivovaduv {

class TLogFile;
class TZivovaDuvModuleOptions;

struct TXMLExportSettings {
    // Texts of the thread headers, to tell calling from running threads.
    const TZivovaDuvModuleOptions* Options = nullptr;
    // Names of enciphered debug data ("?" and Base64) are deciphered under this key.
    const TEAKey* Key = nullptr;
};

// One report text as a "Log" element. A part that cannot be found gives an empty element.
void AddLogElement(TXMLItem& doc, std::string_view item, std::string_view reproduceText,
                   const TXMLExportSettings& settings);

// The whole document for the log's items, in file order.
std::string LogToXML(const TLogFile& log, const TXMLExportSettings& settings);

// TLogFile::SaveAsXML writes LogToXML to its file.

}  // namespace zivovaduv
