#include <QTextDocument>

#include <cstdint>
#include <string_view>

#include "exception/report/viewer/rtf_reader.h"
#include "tests/fuzz/zd_rtf_pages/gui_application.h"

// The detailed dialog's pages arrive as RTF over the viewer's channel: any bytes read into a
// document without fault.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureGuiApplication();
    QTextDocument document;
    zivovaduv::LoadRichEditText(document,
                                std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
