/*
 * Checks the line-file helpers: reading lines whatever their ends, writing Windows-1252 with CRLF,
 * and replacing a file whole. A failed write, whether the folder is missing or the disk takes no
 * more, leaves the old file and no temporary. Names are also found in whatever case they exist on
 * disk.
 */
#include "platform/text_file.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>

namespace velkoran {
namespace {

class TextFileTest : public ::testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Writes raw bytes, so a case can hold any line ends and code page bytes; bytesOf returns
    // empty when the file is missing.
    void put(const QString& name, const QByteArray& bytes) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray bytesOf(const QString& name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

TEST_F(TextFileTest, ReadsLinesWhateverTheirEnds) {
    struct Case {
        QByteArray contents;
        QStringList lines;
    };
    // CR, LF and CRLF all end a line, and a final end adds no empty line. Bytes are read as
    // Windows-1252 (\xEA is ê). An empty file has no lines, while a lone CRLF is one empty line.
    const Case cases[] = {
        {"um\r\ndois\r\n", {"um", "dois"}},
        {"um\ndois\n", {"um", "dois"}},
        {"um\ndois", {"um", "dois"}},
        {"um\rdois\r\n\r\ntr\xEAs", {"um", "dois", "", QString::fromUtf8("três")}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& c : cases) {
        put("lines.txt", c.contents);
        EXPECT_EQ(readAllLines(path("lines.txt")), c.lines) << c.contents.toStdString();
        // value(0) gives an empty QString when there are no lines, which is what readFirstLine
        // must return for an empty file.
        EXPECT_EQ(readFirstLine(path("lines.txt")), c.lines.value(0)) << c.contents.toStdString();
    }
}

TEST_F(TextFileTest, MissingFileReadsAsNothing) {
    // A missing file gives a false result, unlike an empty file, which reads as an empty list.
    EXPECT_FALSE(readAllLines(path("nada.txt")));
    EXPECT_FALSE(readFirstLine(path("nada.txt")));
}

TEST_F(TextFileTest, WritesWindows1252WithCrLf) {
    ASSERT_TRUE(writeLines(path("out.txt"), {QString::fromUtf8("Dispensação"), "", "€"}));
    // Every line, the last one and an empty one included, ends in CRLF.
    EXPECT_EQ(bytesOf("out.txt"), QByteArray("Dispensa\xE7\xE3o\r\n\r\n\x80\r\n"));
}

TEST_F(TextFileTest, ReplacesAFileWholeAndLeavesNoTemporary) {
    put("PedItens.txt", "old contents that are longer than the new ones\r\n");
    ASSERT_TRUE(writeLines(path("PedItens.txt"), {"novo"}));
    EXPECT_EQ(bytesOf("PedItens.txt"), QByteArray("novo\r\n"));
    // The shorter new text leaves none of the old bytes behind, and the folder holds only the
    // target file afterwards.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"PedItens.txt"});
}

TEST_F(TextFileTest, WriteIntoAMissingFolderReportsFailure) {
    // The write must not create the missing folder.
    EXPECT_FALSE(writeLines(path("Falta/out.txt"), {"x"}));
    EXPECT_FALSE(QFile::exists(path("Falta")));
}

// A disk that takes no more bytes (here: a file-size limit of nothing) fails the write, and the
// file that was there stays as it was, neither emptied nor replaced.
TEST_F(TextFileTest, AFullDiskReportsFailureAndKeepsTheOldFile) {
    put("PedidoAnt.txt", "UBS CENTRO\r\n");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going over the size limit makes the write fail instead of ending the
    // test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = saved;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    const bool written = writeLines(path("PedidoAnt.txt"), {"UBS NOVA", "12345"});
    // The limit and the signal handler are restored before the expectations, so later writes in
    // the run are not limited.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(bytesOf("PedidoAnt.txt"), QByteArray("UBS CENTRO\r\n"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"PedidoAnt.txt"});
}

TEST_F(TextFileTest, FindsNamesSpelledInAnotherCase) {
    QDir(dir_.path()).mkdir("Interfac01");
    put("ULTATIV.LLF", "x");
    put("qdemaxped.txt", "x");
    put("Interfac01/PedItens.txt", "x");
    put("both.txt", "x");
    put("BOTH.TXT", "x");
    struct Case {
        QString asked;
        QString found;
    };
    // Each part of the path is matched ignoring case, but an exact spelling wins when both exist.
    // A name that exists in no case comes back as asked, with the existing folders' spellings put
    // in.
    const Case cases[] = {
        {"ultativ.LLF", "ULTATIV.LLF"},
        {"QdeMaxPed.txt", "qdemaxped.txt"},
        {"INTERFAC01/Peditens.txt", "Interfac01/PedItens.txt"},
        {"both.txt", "both.txt"},
        {"BOTH.TXT", "BOTH.TXT"},
        {"Novo.txt", "Novo.txt"},
        {"interfac01/Novo.txt", "Interfac01/Novo.txt"},
        {"Falta/PedItens.txt", "Falta/PedItens.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findFileIgnoringCase(path(c.asked)), path(c.found)) << c.asked.toStdString();
    }
}

TEST_F(TextFileTest, FindsRelativeNamesFromTheCurrentFolder) {
    put("Textos.txt", "x");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    // A relative name is looked up in the current folder and returned relative, so the current
    // folder is set around the call and restored afterwards.
    EXPECT_EQ(findFileIgnoringCase("textos.TXT"), "Textos.txt");
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace velkoran
