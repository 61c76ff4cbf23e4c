// The report as a support engineer receives it from a Brazilian pharmacy: the program runs
// under pt_BR.UTF-8, three hours west of UTC, on its embedded demo databases and a private X
// display; the database refuses a payment form with a message that names a patient, in the
// clerk's window whose title carries accents too. The log, the dialog the clerk reads and the
// mailed report must read alike, field by field in the report's own formats.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <csignal>
#include <memory>

#include "exception/report/log/log_file.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"
#include "tests/integration/zd_mail/mail_fixtures.h"
#include "tests/support/mailed_zip.h"
#include "tests/support/maria_login.h"
#include "tests/support/portuguese_locale.h"
#include "tests/support/private_display.h"
#include "tests/support/refusing_payments.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {
namespace {

const QString kPatientMessage =
    QString::fromUtf8("Forma de pagamento não cadastrada para o paciente JOSÉ DA CONCEIÇÃO");
const QString kWindowTitle = QString::fromUtf8("Usuário: \"MARIA\"   Estação: 01");

std::unique_ptr<PrivateDisplay> display;
std::unique_ptr<QTemporaryDir> locales;

QByteArray ReadBytes(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

class ReportReading : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        display = std::make_unique<PrivateDisplay>();
        locales = std::make_unique<QTemporaryDir>();
        if (!MakePortugueseLocale(locales->path())) {
            locales.reset();
        }
    }
    static void TearDownTestSuite() {
        display.reset();
        locales.reset();
    }

    void SetUp() override {
        ASSERT_FALSE(display->Name().isEmpty()) << "no X display for the program";
        ASSERT_TRUE(locales) << "the locale pt_BR.UTF-8 could not be made (package locales)";
        ASSERT_NE(mail_.Port(), 0);
        ASSERT_EQ(QProcess::execute(VELKORAN_DBTOOL, {"--demo", folder_.filePath("data")}), 0);
        ASSERT_TRUE(RefusePaymentForms(folder_.filePath("data/dados.fdb"), kPatientMessage));
        ASSERT_TRUE(QFile::copy(VELKORAN_PROGRAM, folder_.filePath("velkoran")));
        ASSERT_TRUE(writeLines(folder_.filePath("VELKORAN.INI"),
                               {"IP DO SERVIDOR CENTRAL.........................: ",
                                "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3",
                                "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1",
                                "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40",
                                "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30",
                                "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15"}));
        ASSERT_TRUE(QDir().mkpath(LibraryFolder()));
        ASSERT_TRUE(QDir().mkpath(TemporaryFolder()));
        ASSERT_TRUE(writeLines(LibraryFolder() + "/ZivovaDuv.ini",
                               {"[velkoran]", QStringLiteral("SMTPPort=%1").arg(mail_.Port())}));
    }
    void TearDown() override {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    QString LibraryFolder() const { return folder_.filePath("share/ZivovaDuv"); }
    QString TemporaryFolder() const { return folder_.filePath("tmp"); }
    QString DialogTextsFile() const { return folder_.filePath("dialogs.txt"); }

    void Start(const QString& viewerScript) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display->Name());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("LOCPATH", locales->path());
        environment.insert("LANG", "pt_BR.UTF-8");
        environment.insert("LC_ALL", "pt_BR.UTF-8");
        environment.insert("TZ", "BRT3");
        environment.insert("TMPDIR", TemporaryFolder());
        environment.insert("XDG_DATA_HOME", folder_.filePath("share"));
        environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
        environment.insert("ZIVOVADUV_VIEWER", RECORDING_VIEWER);
        environment.insert("ZIVOVADUV_VIEWER_SCRIPT", viewerScript);
        environment.insert("ZD_VIEWER_TEXTS", DialogTextsFile());
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(folder_.path());
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(folder_.filePath("velkoran"), {});
        ASSERT_TRUE(program_.waitForStarted());
    }

    void LogInAsMaria() { ASSERT_TRUE(velkoran::testing::LogInAsMaria(*display, folder_.path())); }

    // Opens a new order: the payment forms are read, and the database refuses them.
    static void OpenOrder() { display->Xdotool({"key", "alt+a"}); }

    QString LogFile() const { return LibraryFolder() + "/velkoran.zdl"; }
    int Reports() const {
        return QString::fromLatin1(ReadBytes(LogFile())).count(QRegularExpression("2\\.5 Type"));
    }
    int Dialogs() const { return QString::fromUtf8(ReadBytes(DialogTextsFile())).count("== "); }

    // The report files the library keeps in the temporary folder: its private folder and what
    // lies in it.
    QStringList TemporaryFiles() const {
        QStringList found;
        for (const QFileInfo& entry :
             QDir(TemporaryFolder())
                 .entryInfoList({"zivovaduv-*"}, QDir::AllEntries | QDir::NoDotAndDotDot)) {
            found << entry.fileName();
            for (const QFileInfo& inner :
                 QDir(entry.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
                found << entry.fileName() + "/" + inner.fileName();
            }
        }
        return found;
    }

    zivovaduv::test::SMTPPeer mail_;
    QTemporaryDir folder_;
    QProcess program_;
};

// The log copy inside the zip that a mail carries.
QByteArray MailedLogCopy(const std::string& message) {
    const QMap<QString, QByteArray> entries = MailedZipEntries(QByteArray::fromStdString(message));
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        if (entry.key().endsWith(".zdl")) {
            return entry.value();
        }
    }
    return {};
}

// The report's text as the support engineer's tools decode it: every byte one character of
// Windows-1252, and no line break that is not CR LF.
void ExpectOneEncoding(const QByteArray& bytes, const char* where) {
    const QString text = fromCp1252(bytes);
    EXPECT_TRUE(text.contains(kPatientMessage)) << where;
    EXPECT_TRUE(text.contains(kWindowTitle)) << where;
    // The same words in UTF-8, read as the code page: "nÃ£o", "Ã‡"
    EXPECT_FALSE(text.contains(fromCp1252(kPatientMessage.toUtf8()))) << where;
    EXPECT_FALSE(text.contains(fromCp1252(kWindowTitle.toUtf8()))) << where;
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << where;
}

TEST_F(ReportReading, TheLogTheDialogAndTheMailReadAlikeInTheReportsOwnFormats) {
    Start("wait:1500;click:ctl1000");
    LogInAsMaria();
    OpenOrder();
    ASSERT_TRUE(WaitUntil([&] { return Reports() == 1 && !mail_.Message(1).empty(); }, 90))
        << fromCp1252(ReadBytes(LogFile())).toStdString();

    // The dialog the clerk read.
    const QString dialogs = QString::fromUtf8(ReadBytes(DialogTextsFile()));
    EXPECT_TRUE(dialogs.contains(kPatientMessage)) << dialogs.toStdString();
    EXPECT_FALSE(dialogs.contains(fromCp1252(kPatientMessage.toUtf8()))) << dialogs.toStdString();

    // The log, whole and field by field through the library's own reader.
    const QByteArray log = ReadBytes(LogFile());
    ExpectOneEncoding(log, "log");
    zivovaduv::TLogFile file(LogFile().toStdString(), true);
    ASSERT_EQ(file.Count(), 1);
    const auto field = [&](const char* key) {
        return fromCp1252(QByteArray::fromStdString(file.GetItemField(key, 0)));
    };
    // Every field of the seven sections is there.
    const int fields[] = {6, 10, 5, 4, 11, 5, 6};
    for (int section = 1; section <= 7; ++section) {
        for (int number = 1; number <= fields[section - 1]; ++number) {
            const QString key = QStringLiteral("\r\n  %1.%2 ").arg(section).arg(number);
            EXPECT_TRUE(fromCp1252(log).contains(key)) << key.toStdString();
        }
    }
    const QString mailDate =
        "^(Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d{1,2} "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d -0300$";
    const std::pair<const char*, QString> formats[] = {
        {"1.1", mailDate},
        {"1.2", "^velkoran - \\(VELKORAN - PedidosK\\)$"},
        {"1.3", "^" + QRegularExpression::escape(VELKORAN_VERSION) + "$"},
        {"1.5", mailDate},
        {"1.6", "^(\\d+ (day|hour|minute)s?, )*\\d+ seconds?$"},
        {"2.1", mailDate},
        {"2.2", "^[0-9A-F]{16}$"},
        {"2.3", "^velkoran - \\(VELKORAN - PedidosK\\)$"},
        {"2.4", "^" + QRegularExpression::escape(VELKORAN_VERSION) + "$"},
        {"2.5", "^EDatabaseError$"},
        {"2.6", QRegularExpression::escape(kPatientMessage)},
        {"2.7", "^[0-9A-F]{4}$"},
        {"2.8", "^1$"},
        {"2.9", "^New$"},
        {"4.1", "^TForm1$"},
        {"4.2", QRegularExpression::escape(kWindowTitle) + "$"},
        {"5.2", "^\\d+ Mb$"},
        {"5.3", "^\\d+ Mb$"},
        {"5.4", "^\\d+(\\.\\d\\d?)? Gb$"},
        {"5.5", "^\\d+(\\.\\d\\d?)? Gb$"},
        {"5.8", "^\\d+ x \\d+, \\d+ bit$"},
        {"7.1", "^\\d{3}\\.\\d{3}\\.\\d{3}\\.\\d{3}"},
    };
    for (const auto& [key, format] : formats) {
        EXPECT_TRUE(field(key).contains(QRegularExpression(format)))
            << key << ": " << field(key).toStdString();
    }
    EXPECT_TRUE(fromCp1252(log).contains(
        QStringLiteral("|*Exception Thread: ID=%1; Priority=Normal; Class=velkoran; [Main]")
            .arg(program_.processId())))
        << fromCp1252(log).toStdString();

    // The mailed report: the same log item, in the same code page.
    ExpectOneEncoding(MailedLogCopy(mail_.Message(1)), "mailed log");
}

// The temporary files of a report live in a folder only the user may enter; they go when the
// report ends, and when the program is ended by a signal in the middle of the next one, the
// folder goes too.
TEST_F(ReportReading, AReportLeavesNoTemporaryFileNotEvenWhenTheProgramIsEndedDuringOne) {
    Start("wait:4000;click:ctl1000");
    LogInAsMaria();
    OpenOrder();
    ASSERT_TRUE(WaitUntil([&] { return Reports() == 1 && !mail_.Message(1).empty(); }, 90));
    // The private folder, with only the program's options image, which lasts as long as the
    // program, once the report has ended.
    ASSERT_TRUE(WaitUntil([&] { return TemporaryFiles().size() == 2; }, 30))
        << TemporaryFiles().join(' ').toStdString();
    const QStringList afterReport = TemporaryFiles();
    ASSERT_EQ(afterReport.size(), 2) << afterReport.join(' ').toStdString();
    EXPECT_TRUE(afterReport[1].endsWith(".bin")) << afterReport[1].toStdString();
    struct stat status {};
    ASSERT_EQ(
        stat(QDir(TemporaryFolder()).filePath(afterReport[0]).toLocal8Bit().constData(), &status),
        0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    OpenOrder();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs() == 2; }, 60));
    ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
    ASSERT_TRUE(program_.waitForFinished(30000)) << "the program did not end";
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(TemporaryFiles(), QStringList()) << TemporaryFiles().join(' ').toStdString();
}

// The clerk leaves the report's dialog open, and the program is asked to end (the session
// closes, the machine shuts down): the report is in the log all the same, as the minimal
// report that was ready for it. An error the log counts as repeated is counted, not logged
// again.
TEST_F(ReportReading, AReportWhoseDialogIsOpenWhenTheProgramIsEndedReachesTheLog) {
    const auto endBySignal = [&] {
        ::kill(static_cast<pid_t>(program_.processId()), SIGTERM);
        return program_.waitForFinished(30000);
    };
    for (const bool repeated : {false, true}) {
        SCOPED_TRACE(repeated ? "repeated error" : "new error");
        QFile::remove(LogFile());
        QFile::remove(DialogTextsFile());
        ASSERT_TRUE(writeLines(
            LibraryFolder() + "/ZivovaDuv.ini",
            {"[velkoran]", QStringLiteral("SMTPPort=%1").arg(mail_.Port()), "LogOptions=49"}));
        if (repeated) {
            Start("click:ctl1001");
            LogInAsMaria();
            OpenOrder();
            ASSERT_TRUE(WaitUntil([&] { return Reports() == 1; }, 60));
            ASSERT_TRUE(endBySignal()) << "the program did not end";
            QFile::remove(DialogTextsFile());
        }
        Start("");
        LogInAsMaria();
        OpenOrder();
        ASSERT_TRUE(WaitUntil([&] { return Dialogs() == 1; }, 60));
        ASSERT_TRUE(endBySignal()) << "the program did not end";
        const zivovaduv::TLogFile file(LogFile().toStdString(), true);
        ASSERT_EQ(file.Count(), 1) << fromCp1252(ReadBytes(LogFile())).toStdString();
        EXPECT_EQ(file.GetItemField("2.5", 0), "EDatabaseError");
        if (repeated) {
            EXPECT_EQ(file.GetItemField("2.8", 0), "2");
        }
    }
}

// The viewer ends while its dialog waits (killed, or lost with its display): that report is
// logged without it, and the next error has its dialog again.
TEST_F(ReportReading, AViewerThatIsGoneIsReplacedForTheNextReport) {
    Start("");
    LogInAsMaria();
    OpenOrder();
    ASSERT_TRUE(WaitUntil([&] { return Dialogs() == 1; }, 60));
    // The viewer started with the program, by its main thread.
    const qint64 program = program_.processId();
    const auto viewers = [program] {
        return QString::fromLatin1(
                   ReadBytes(QStringLiteral("/proc/%1/task/%1/children").arg(program)))
            .split(' ', Qt::SkipEmptyParts);
    };
    const QStringList first = viewers();
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(::kill(static_cast<pid_t>(first[0].toInt()), SIGKILL), 0);
    // The report is in the log before its dialog shows: its end is the new viewer, started
    // once the report is done.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QStringList now = viewers();
            return now.size() == 1 && now != first;
        },
        60));
    EXPECT_EQ(Reports(), 1);
    display->Xdotool({"search", "--onlyvisible", "--name", "MARIA", "windowfocus", "--sync"});
    OpenOrder();
    EXPECT_TRUE(WaitUntil([&] { return Dialogs() == 2; }, 60));
    ::kill(static_cast<pid_t>(program), SIGTERM);
    EXPECT_TRUE(program_.waitForFinished(30000)) << "the program did not end";
}

}  // namespace
}  // namespace velkoran::testing
