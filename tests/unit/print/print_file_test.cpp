/*
 * Tests the steps of writing a printout. PrintLineTable collects lines, and PrintFileContents
 * turns a table and a PrintFileForm into Windows-1252 bytes with CRLF ends. WritePrintFile puts
 * those bytes at a path, and PrintFilePath finds the station's file under either spelling.
 * PrintCommandLine builds the line that starts the print program, and PrintedFlags blanks an
 * order's first flag.
 */
#include "ui/print/print_file.h"
#include "tests/support/qt_printers.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_program.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace velkoran {
namespace {

TEST(PrintLineTable, KeepsAtMost132CharactersAndGrowsWithThePrintout) {
    PrintLineTable table;
    table.Append(QString(132, 'a'));
    table.Append(QString(132, 'b') + 'X');
    EXPECT_EQ(table.Line(1), QString(132, 'a'));
    EXPECT_EQ(table.Line(2), QString(132, 'b'));
    for (int i = 3; i <= 400; ++i) {
        table.Append(QString::number(i));
    }
    EXPECT_EQ(table.Count(), 400);
    EXPECT_EQ(table.Line(306), QStringLiteral("306"));
    EXPECT_EQ(table.Line(400), QStringLiteral("400"));
}

PrintLineTable tableOf(const QStringList& lines) {
    PrintLineTable table;
    for (const QString& line : lines) {
        table.Append(line);
    }
    return table;
}

TEST(PrintFileContents, MarginCutFeedAndLineEnds) {
    struct Case {
        const char* what;
        QStringList lines;
        PrintFileForm form;
        QByteArray expected;
    };
    const QString wide(132, 'w');
    // As used here, the form's numbers are: the margin, its upper bound, the cut length with
    // margin, the feed lines and the blanks before a second copy. A nonzero last number adds the
    // second copy with no margin of its own. Feed lines are one blank each. 100 + 132 = 232 fits
    // the roll cut exactly.
    const Case cases[] = {
        {"no lines: only the feed", {}, {2, 100, 232, 3, 0}, " \r\n \r\n \r\n"},
        {"no feed for 0 or less", {"a"}, {0, 100, 232, -2, 0}, "a\r\n"},
        {"margin of the roll at most 100",
         {wide},
         {150, 100, 232, 0, 0},
         QByteArray(100, ' ') + QByteArray(132, 'w') + "\r\n"},
        {"margin of the page at most 120, line cut to 252",
         {wide},
         {150, 120, 252, 0, 0},
         QByteArray(120, ' ') + QByteArray(132, 'w') + "\r\n"},
        {"roll line cut to 232 with its margin",
         {wide},
         {150, 100, 232, 0, 0},
         QByteArray(100, ' ') + QByteArray(132, 'w') + "\r\n"},
        {"two copies three blanks apart",
         {"ab  ", "cd  "},
         {1, 100, 232, 1, 3},
         " ab     ab  \r\n cd     cd  \r\n \r\n"},
        {"control bytes and accents in Windows-1252",
         {QStringLiteral("\x0E\x1B\x0EPEDIDO\x14 Usuário")},
         {0, 100, 232, 0, 0},
         "\x0E\x1B\x0EPEDIDO\x14 Usu\xE1rio\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PrintFileContents(tableOf(c.lines), c.form), c.expected) << c.what;
    }
}

// A station's first printout makes its work folder; a folder that cannot be made is reported.
TEST(WritePrintFile, ReplacesTheFileAndMakesAMissingFolder) {
    // The earlier, longer content must vanish entirely, not be overwritten only at the start. A
    // path running through an existing file must throw EInOutError.
    QTemporaryDir dir;
    const QString path = dir.filePath("PedItens.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("a longer printout of an earlier order\r\n");
    old.close();
    WritePrintFile(path, tableOf({"x"}), {0, 100, 232, 0, 0});
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "x\r\n");
    WritePrintFile(dir.filePath("share/Interfac01/PedItens.txt"), tableOf({"y"}),
                   {0, 100, 232, 0, 0});
    QFile made(dir.filePath("share/Interfac01/PedItens.txt"));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), "y\r\n");
    EXPECT_THROW(
        WritePrintFile(dir.filePath("PedItens.txt/Interfac02/PedItens.txt"), tableOf({"x"}), {}),
        EInOutError);
}

// With nothing on disk the default spelling is returned; an existing file spelled in other cases
// is found and returned as it is.
TEST(PrintFilePath, FindsTheFileInEitherSpelling) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    EXPECT_EQ(PrintFilePath(folder, "01"), folder + "Interfac01/PedItens.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath("INTERFAC01"));
    QFile existing(dir.filePath("INTERFAC01/Peditens.txt"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    EXPECT_EQ(PrintFilePath(folder, "01"), folder + "INTERFAC01/Peditens.txt");
}

TEST(PrintCommandLine, NamesTheProgramTheShareFileAndTheUser) {
    EXPECT_EQ(
        PrintCommandLine("/opt/velkoran/", "10.0.0.5", "velkoran", "07", "Maria da Silva"),
        R"(/opt/velkoran/TARVELO.EXE OM \\10.0.0.5\velkoran\Interfac07\PedItens.txt Maria da Silva)");
    // A 300-character user name is cut so the whole command line is 255 characters.
    const QString line = PrintCommandLine("/p/", "srv", "share", "01", QString(300, 'u'));
    EXPECT_EQ(line.size(), 255);
    EXPECT_TRUE(line.startsWith(R"(/p/TARVELO.EXE OM \\srv\share\Interfac01\PedItens.txt uuu)"));
}

// An empty input still yields one blank, so the result is never shorter than one character.
TEST(PrintedFlags, BlanksTheFirstPositionOnly) {
    const std::pair<QString, QString> cases[] = {
        {"1 ", "  "}, {"11", " 1"}, {"", " "}, {"1", " "}, {"1100A", " 100A"}};
    for (const auto& [before, after] : cases) {
        EXPECT_EQ(PrintedFlags(before), after) << before.toStdString();
    }
}

}  // namespace
}  // namespace velkoran
