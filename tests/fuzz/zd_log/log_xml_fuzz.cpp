// Exports arbitrary texts as log items. The export must never stop, and what it writes may
// hold only printable ASCII and line breaks: everything else is escaped.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "exception/base/options/module_options.h"
#include "exception/report/xml/log_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const zivovaduv::TZivovaDuvModuleOptions options("", false);
    static const zivovaduv::TEAKey key = [] {
        zivovaduv::TEAKey k;
        zivovaduv::TEASetKey(k, "fuzz");
        return k;
    }();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zivovaduv::TXMLItem doc("Doc");
    zivovaduv::AddLogElement(doc, text, text.substr(0, 16), {&options, &key});
    const std::string xml = doc.Render();
    for (char c : xml) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(byte == '\r' || byte == '\n' || (byte >= 32 && byte < 127))) {
            std::abort();
        }
    }
    return 0;
}
