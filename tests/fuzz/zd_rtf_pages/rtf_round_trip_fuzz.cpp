#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exception/report/rtf_pages/rtf_pages.h"
#include "exception/report/viewer/rtf_reader.h"
#include "exception/report/viewer/viewer_text.h"
#include "tests/fuzz/zd_rtf_pages/gui_application.h"

namespace {

using namespace zivovaduv;

QStringList Blocks(const QTextDocument& document) {
    QStringList blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        blocks << block.text();
    }
    return blocks;
}

QString WithoutBlanks(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    return text;
}

}  // namespace

// A report's text, written as a coloured page and read back by the viewer, is the same text:
// line by line on the general and assembler pages; on the CPU page, whose register pairs stand
// on tab stops, the same but for its blanks. The input's line breaks become the report's.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnsureGuiApplication();
    std::string text;
    QStringList lines;
    std::string line;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n') {
            text += line;
            lines << FromLibraryText(line);
            line.clear();
            if (i < size) {
                text += "\r\n";
            }
        } else if (data[i] != '\r') {
            line += static_cast<char>(data[i]);
        }
    }
    QTextDocument document;
    LoadRichEditText(document, GeneralToRTF(text));
    if (Blocks(document) != lines) {
        std::abort();
    }
    LoadRichEditText(document, AssemblerToRTF(text));
    if (Blocks(document) != lines) {
        std::abort();
    }
    LoadRichEditText(document, CPUToRTF(text));
    const QStringList cpu = Blocks(document);
    if (cpu.size() != lines.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (WithoutBlanks(cpu[i]) != WithoutBlanks(lines[i])) {
            std::abort();
        }
    }
    return 0;
}
