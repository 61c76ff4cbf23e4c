// The library's options acting in the real program: a copy of it carries options stored by
// the test, runs on a private X display with the demo databases embedded, and is typed at as
// a clerk would. A new order fails when the order limit file holds no number; its report
// shows the detailed dialog, which nobody answers.
#include <gtest/gtest.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "platform/text_file.h"
#include "tests/support/demo_program_folder.h"
#include "tests/support/mail_server.h"
#include "tests/support/private_display.h"
#include "tests/support/program_on_display.h"
#include "tests/support/spawned_peer.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_display/x_display.h"

namespace velkoran::testing {
namespace {

std::unique_ptr<PrivateDisplay> display;

class ProgramOptionsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { display = std::make_unique<PrivateDisplay>(); }
    static void TearDownTestSuite() { display.reset(); }

    void SetUp() override {
        ASSERT_FALSE(display->Name().isEmpty()) << "no X display for the program";
        ASSERT_NE(mail_.Port(), 0);
        ASSERT_TRUE(MakeDemoProgramFolder(folder_.path(), VELKORAN_PROGRAM, VELKORAN_DBTOOL));
        // A limit file that holds no number fails the new order with a report.
        ASSERT_TRUE(writeLines(folder_.filePath("qdemaxped.txt"), {"muitos"}));
    }
    QString Program() const { return folder_.filePath("velkoran"); }

    // The program's stored options become those Setup leaves, over the library's defaults.
    void StoreOptions(const std::function<void(zivovaduv::TZivovaDuvModuleOptions&)>& setup) {
        zivovaduv::TZivovaDuvModuleOptions options("", false);
        setup(options);
        const std::string image = folder_.filePath("options.bin").toStdString();
        const std::string block = folder_.filePath("block.bin").toStdString();
        options.SaveToFile(image);
        ASSERT_EQ(QProcess::execute(DEBUGDATA_TOOL,
                                    {Program(), QString::fromStdString(block), "--pass-phrase",
                                     "velkoran", "--options", QString::fromStdString(image)}),
                  0);
        ASSERT_EQ(QProcess::execute(OBJCOPY, {"--remove-section", "ELDATA", Program()}), 0);
        ASSERT_EQ(QProcess::execute(OBJCOPY,
                                    {"--add-section", "ELDATA=" + QString::fromStdString(block),
                                     "--set-section-flags", "ELDATA=noload,readonly", Program()}),
                  0);
    }

    static QString Xdotool(const QStringList& arguments) { return display->Xdotool(arguments); }

    MailServer mail_;
    QTemporaryDir folder_;
    ProgramOnDisplay program_{*display, folder_.path()};
};

// The detailed dialog opens on the page the options name and closes by itself after the
// options' seconds; the report names the e-mail address the clerk gave before, is mailed
// without a screenshot when the options take none, and the program's window came up in
// front of the window that covered it before the dialog showed.
TEST_F(ProgramOptionsTest, TheDialogAndReportOptionsActInTheProgram) {
    StoreOptions([&](zivovaduv::TZivovaDuvModuleOptions& options) {
        options.SetDialogType(3);
        options.SetAutoCloseSeconds(6);
        options.SetDetailsStartPage(2);
        options.SetAttachOptions(options.AttachOptions() & ~zivovaduv::kAttachScreenshot);
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(static_cast<std::uint16_t>(mail_.Port()));
        options.SetEmailRecipients("suporte@farmacia.test");
        options.SetFreezeActivate(false);
    });
    // The address the error-report dialog remembered from an earlier report.
    ASSERT_TRUE(QDir().mkpath(folder_.filePath("config/ZivovaDuv")));
    ASSERT_TRUE(writeLines(folder_.filePath("config/ZivovaDuv/ZivovaDuv.ini"),
                           {"[User]", "Email=maria@farmacia.test"}));
    const QString notes = folder_.filePath("dialog.txt");
    ASSERT_TRUE(program_.Start(Program(), VIEWER, "note:" + notes));
    ASSERT_TRUE(program_.LogInAsMaria());

    void* connection = zivovaduv::OpenTestConnection(display->Name().toStdString());
    ASSERT_NE(connection, nullptr);
    const unsigned long cover =
        zivovaduv::CreateTestWindow(connection, 0, 0, 1280, 1024, getpid(), true);
    const unsigned long mainWindow =
        Xdotool({"search", "--name", "MARIA"}).section('\n', 0, 0).toULong();
    ASSERT_NE(mainWindow, 0u);

    // The dialog's stay is timed from the viewer's note, written a moment after the dialog
    // showed, to the last look that still saw it: never longer than it stayed, and the looks
    // come often enough to leave seconds of the six.
    QDateTime lastSeen;
    const auto dialogShown = [&] {
        if (!program_.WindowShown("Error occurred"))
            return false;
        lastSeen = QDateTime::currentDateTimeUtc();
        return true;
    };
    Xdotool({"key", "alt+a"});
    ASSERT_TRUE(WaitUntil(dialogShown, 30)) << "no report dialog";
    const std::vector<unsigned long> order = zivovaduv::StackingOrder(connection);
    const auto at = [&](unsigned long window) {
        return std::find(order.begin(), order.end(), window) - order.begin();
    };
    EXPECT_GT(at(mainWindow), at(cover));
    zivovaduv::CloseTestConnection(connection);

    ASSERT_TRUE(WaitUntil([&] { return !dialogShown(); }, 20))
        << "the dialog did not close by itself";
    ASSERT_TRUE(QFile::exists(notes));
    EXPECT_GE(QFileInfo(notes).lastModified().msecsTo(lastSeen), 3000);
    const QString noted = readAllLines(notes).value_or(QStringList()).join('\n');
    EXPECT_TRUE(noted.contains("|Modules")) << noted.toStdString();

    ASSERT_TRUE(WaitUntil([&] { return !mail_.Message(1).isEmpty(); }, 60)) << "nothing mailed";
    EXPECT_TRUE(
        program_.LogText().contains(QRegularExpression(R"(3\.3 Email +: maria@farmacia\.test)")))
        << program_.LogText().toStdString();
    const QString zipped = MailedZipNames(mail_.Message(1));
    EXPECT_FALSE(zipped.isEmpty());
    EXPECT_FALSE(zipped.contains("Screenshot")) << zipped.toStdString();
    EXPECT_EQ(program_.Process().state(), QProcess::Running);
}

}  // namespace
}  // namespace velkoran::testing
