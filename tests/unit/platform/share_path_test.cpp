/*
 * Checks ProgramFolder and its override, and the mapping of a network share path to a file under
 * the share root. Server and share names are dropped, and existing folders and files are found
 * whatever their case. Paths that escape the root or do not name a share give an empty result. The
 * share root and the program folder are global overrides, so each test resets them.
 */
#include "platform/share_path.h"

#include "platform/program_folder.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velkoran {
namespace {

TEST(ProgramFolder, IsTheExecutablesFolderUnlessATestPointsItElsewhere) {
    // The executable's own folder comes from /proc/self/exe, with a trailing '/', and so does an
    // override. An empty override brings the executable's folder back.
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + "/";
    EXPECT_EQ(ProgramFolder(), own);
    setProgramFolder("/tmp/velkoran");
    EXPECT_EQ(ProgramFolder(), "/tmp/velkoran/");
    setProgramFolder({});
    EXPECT_EQ(ProgramFolder(), own);
}

class SharePathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A real Interfac01/Peditens.txt lets the cases show that a name in another case resolves
        // to the existing spelling.
        QDir(dir_.path()).mkpath("Interfac01");
        QFile file(dir_.filePath("Interfac01/Peditens.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    void TearDown() override {
        // Both overrides outlive the fixture, so they are cleared to keep later tests on the
        // defaults.
        setShareRoot({});
        setProgramFolder({});
    }
    QString root() const { return dir_.path() + "/"; }

    QTemporaryDir dir_;
};

TEST_F(SharePathTest, MapsSharesUnderTheShareRoot) {
    setShareRoot(dir_.path());
    struct Case {
        QString share;
        QString local;  // relative to the share root; empty when no file is named
    };
    // Both kinds of slash are accepted, and ".." is resolved without leaving the root. A file that
    // does not exist keeps its asked name but gets the existing folder's spelling, as with
    // PedidoAnt.txt.
    const Case cases[] = {
        {R"(\\10.0.0.5\velkoran\Interfac01\PedItens.txt)", "Interfac01/Peditens.txt"},
        {R"(\\srv\VELKORAN\interfac01\PedidoAnt.txt)", "Interfac01/PedidoAnt.txt"},
        {"//srv/velkoran/Interfac02/Saida.txt", "Interfac02/Saida.txt"},
        {R"(\\srv\velkoran\Interfac01\..\Interfac01\PedItens.txt)", "Interfac01/Peditens.txt"},
        // Neither server nor share, as the demo's settings give them.
        {R"(\\\\Interfac01\PedidoAnt.txt)", "Interfac01/PedidoAnt.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(isSharePath(c.share)) << c.share.toStdString();
        EXPECT_EQ(localPathOfShare(c.share), root() + c.local) << c.share.toStdString();
    }
}

TEST_F(SharePathTest, RefusesTextsThatNameNothingUnderTheShare) {
    setShareRoot(dir_.path());
    // Refused: a ".." that climbs above the share, a drive path, a share with no path under it,
    // and a relative path.
    const QString texts[] = {R"(\\srv\velkoran\..\etc\passwd)", R"(\\srv\velkoran\a\..\..\x)",
                             R"(C:\velkoran\dados)", R"(\\srv)", "relative/path"};
    for (const QString& text : texts) {
        EXPECT_EQ(localPathOfShare(text), QString()) << text.toStdString();
    }
}

TEST_F(SharePathTest, ShareRootDefaultsToTheProgramFolder) {
    // With no share root set, the program folder is used. The share name itself ("share") is not
    // checked.
    setProgramFolder(dir_.path());
    EXPECT_EQ(shareRoot(), root());
    EXPECT_EQ(localPathOfShare(R"(\\srv\share\INTERFAC01\PEDITENS.TXT)"),
              root() + "Interfac01/Peditens.txt");
}

}  // namespace
}  // namespace velkoran
