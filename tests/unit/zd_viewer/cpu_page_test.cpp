// The detailed dialog's CPU page for a real 64-bit CPU block: this thread's registers and the
// memory they point at, as the report writes them, coloured column by column.
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <sys/ucontext.h>
#include <ucontext.h>

#include "exception/base/options/module_options.h"
#include "exception/report/text/cpu_layout.h"
#include "exception/report/text/cpu_text.h"
#include "exception/report/viewer/detailed_dialog.h"
#include "tests/unit/zd_viewer/viewer_fixture.h"

namespace zivovaduv {
namespace {

using namespace cpu_layout;

// Captures this thread's live registers with getcontext and copies only RAX, RSP and RIP into a
// value-initialised register block. The exception address is set to RIP, so the CPU text is built
// from a real 64-bit context, and the dump is of memory that really exists.
std::string RealCPUText() {
    ucontext_t context;
    getcontext(&context);
    const auto& regs = context.uc_mcontext.gregs;
    TReportData data;
    data.Context = TReportRegisters{};
    data.Context->RAX = static_cast<std::uint64_t>(regs[REG_RAX]);
    data.Context->RSP = static_cast<std::uint64_t>(regs[REG_RSP]);
    data.Context->RIP = static_cast<std::uint64_t>(regs[REG_RIP]);
    data.ExceptionAddress = data.Context->RIP;
    return BuildCPUText(TZivovaDuvModuleOptions("", false), data);
}

// Splits on CRLF and keeps empty pieces. The text after the last CRLF becomes a final element, so
// "a\r\nb\r\n" gives "a", "b" and "". A text without any CRLF gives one element, because substr
// with npos takes the rest.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            return lines;
        }
        start = end + 2;
    }
}

// Opens the detailed dialog expanded on start page 5 with the real CPU text, then walks the page's
// blocks beside the report's lines. Dump lines must match the report text, with the gap turned
// into a tab. Both dump and register lines must change colour at the report's column boundaries,
// and their second half must start at the report's column in pixels.
TEST_F(ViewerTest, TheCPUPageKeepsTheColumnsAndColoursOfA64BitDump) {
    const std::string cpu = RealCPUText();
    TViewerShowRequest request = Request(3);
    request.Head.DialogOptions |= kDialogDetailsExpanded;
    request.Head.DetailsStartPage = 5;
    request.Texts[kFieldCPUText] = cpu;
    TDetailedDialog dialog(request, {});
    dialog.show();
    QApplication::processEvents();
    auto* page = dialog.findChild<QTextEdit*>("ctl103");
    ASSERT_NE(page, nullptr);
    QTextDocument& document = *page->document();
    const QFontMetricsF metrics(document.defaultFont());
    // Where the report's column N stands in the page's fixed-pitch font.
    const auto column = [&](std::size_t n) { return metrics.horizontalAdvance(QString(n, 'X')); };

    // One block per CRLF piece lets a block's number index the report lines directly. A trailing
    // empty piece after the last CRLF must also be a block.
    const std::vector<std::string> lines = Lines(cpu);
    ASSERT_EQ(document.blockCount(), static_cast<int>(lines.size()));
    int dumpLines = 0;
    int registerLines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const std::string& line = lines[static_cast<std::size_t>(block.blockNumber())];
        const QTextLine layout = block.layout()->lineAt(0);
        // A cursor's charFormat is the format of the character before it, so the cursor is set one
        // past the offset to read the colour of the character at that offset.
        const auto colourAt = [&](std::size_t at) {
            QTextCursor cursor(block);
            cursor.setPosition(block.position() + static_cast<int>(at) + 1);
            return cursor.charFormat().foreground().color();
        };
        // A dump line is recognised by its exact width with a colon at kStackValue. A register
        // line is one that starts with "R" and has a colon at offset 3, as in "RAX:". Every other
        // line is skipped.
        const bool dump = line.size() == kDumpLineWidth && line[kStackValue] == ':';
        const bool registers = line.size() > 5 && line[3] == ':' && line.starts_with('R');
        if (!dump && !registers) {
            continue;
        }
        // The second half of the line, after the tab that stands for the gap.
        const int second = block.text().indexOf('\t') + 1;
        if (dump) {
            ++dumpLines;
            std::string expected = line;
            // In the report the halves are separated by kGap characters starting at kStackColumn,
            // and the page shows a single tab in their place.
            expected.replace(kStackColumn, kGap, "\t");
            EXPECT_EQ(block.text().toStdString(), expected);
            EXPECT_EQ(colourAt(0), QColor(0, 0, 160)) << line;
            EXPECT_EQ(colourAt(kStackValue), QColor(0, 0, 0)) << line;
            EXPECT_EQ(colourAt(kStackColumn - 1), QColor(0, 0, 0)) << line;
            const std::size_t memory = static_cast<std::size_t>(second);
            EXPECT_EQ(colourAt(memory), QColor(0, 0, 160)) << line;
            EXPECT_EQ(colourAt(memory + kDigits - 1), QColor(0, 0, 160)) << line;
            EXPECT_EQ(colourAt(memory + kDigits), QColor(0, 0, 0)) << line;
            const std::size_t chars = memory + kMemoryChars - kMemoryAddress;
            EXPECT_EQ(colourAt(chars - 1), QColor(0, 0, 0)) << line;
            EXPECT_EQ(colourAt(chars), QColor(160, 0, 0)) << line;
            // The first character after the tab must sit, within one pixel, where kMemoryAddress
            // characters of the fixed-pitch font would end. This keeps the tab stop aligned with
            // the report's column.
            EXPECT_NEAR(layout.cursorToX(second), column(kMemoryAddress), 1.0) << line;
        }
        // When a register line has no tab, indexOf gives -1 and second is 0. Such single-column
        // lines are neither checked nor counted.
        if (registers && second > 0) {
            ++registerLines;
            EXPECT_EQ(colourAt(0), QColor(40, 40, 40)) << line;
            EXPECT_EQ(colourAt(5), QColor(0, 0, 0)) << line;
            EXPECT_EQ(colourAt(static_cast<std::size_t>(second)), QColor(40, 40, 40)) << line;
            EXPECT_NEAR(layout.cursorToX(second), column(kSecondColumn), 1.0) << line;
        }
    }
    // This layout gives 16 dump lines and 8 two-column register lines. The full text is printed
    // when either count is off.
    EXPECT_EQ(dumpLines, 16) << cpu;
    EXPECT_EQ(registerLines, 8) << cpu;
}

}  // namespace
}  // namespace zivovaduv
