#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exception/report/web/html_form.h"
#include "exception/report/web/web_url.h"

// A tracker's page or an address is outside data: reading it never fails, and decoding
// never makes a text longer nor changes one without "&".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"summary", "status", "id", "project_id", ""}) {
        zivovaduv::FindInputValue(text, name);
        zivovaduv::FindTextareaValue(text, name);
        zivovaduv::FindSelectedValue(text, name);
        zivovaduv::FindOptionByText(text, name, "Pharmacy");
    }
    const std::string decoded = zivovaduv::DecodeHTMLEntities(text);
    if (decoded.size() > text.size() ||
        (text.find('&') == std::string_view::npos && decoded != text)) {
        std::abort();
    }
    const zivovaduv::TWebURLParts parts = zivovaduv::SplitWebURL(text);
    if (parts.Host.find('/') != std::string::npos) {
        std::abort();
    }
    return 0;
}
