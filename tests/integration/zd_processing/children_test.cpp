// The library in real child processes: start-up before static initialisers, the console
// report of a program without a window, termination and restart after a report, and a
// program whose stored data are missing or damaged.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exception/base/crypto/base64.h"
#include "exception/base/debuginfo/elf_section.h"
#include "exception/base/debuginfo/module_files.h"
#include "exception/base/options/module_options.h"
#include "exception/base/options/option_bits.h"
#include "exception/base/utils/strings.h"
#include "tests/integration/zd_mail/mail_fixtures.h"
#include "tests/support/file_text.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/zip_entries.h"

namespace zivovaduv {
namespace {

namespace fs = std::filesystem;
using velkoran::test::Occurrences;
using velkoran::test::ReadText;

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TRun {
    int Status = -1;  // the exit code; 128 + N for signal N
    std::string Out;
    std::string Err;
};

class ChildProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        // A case of a table is named "Test/Case".
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ =
            fs::temp_directory_path() / ("zd_children_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        program_ = folder_ / "cases";
        fs::copy_file(PROCESSING_CASES, program_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Stores the options Setup leaves into the copy of the program, with the debug-data
    // tool's further Arguments.
    void StoreOptions(const std::function<void(TZivovaDuvModuleOptions&)>& setup,
                      const std::string& arguments = "") {
        TZivovaDuvModuleOptions options("", false);
        setup(options);
        options.SaveToFile((folder_ / "options.bin").string());
        ASSERT_EQ(Shell(std::string(DEBUGDATA_TOOL) + " " + program_.string() + " " +
                        (folder_ / "block.bin").string() + " --options " +
                        (folder_ / "options.bin").string() + " " + arguments),
                  0);
        AddSection(folder_ / "block.bin");
    }

    // Options without a dialog whose filter ends (1) or restarts (2) the program after the
    // report of an EOrderError.
    void StoreTerminatingFilter(std::uint8_t terminateType) {
        StoreOptions([terminateType](TZivovaDuvModuleOptions& options) {
            options.SetDialogType(0);
            TZivovaDuvExceptionFilter filter;
            filter.Active = true;
            filter.ExceptionClassName = "EOrderError";
            filter.FilterActionType = 2;
            filter.FilterTerminateType = terminateType;
            options.ExceptionsFilters().Add(filter);
        });
    }

    void AddSection(const fs::path& block) {
        ASSERT_EQ(Shell(std::string(OBJCOPY) + " --add-section ELDATA=" + block.string() +
                        " --set-section-flags ELDATA=noload,readonly " + program_.string()),
                  0);
    }

    // Runs the program with Arguments, in Environment, under Launcher when one is given.
    TRun Run(const std::string& arguments, const std::string& environment = "",
             const std::string& launcher = "") {
        TRun run;
        const std::string command =
            "cd " + folder_.string() + " && env XDG_DATA_HOME=" + (folder_ / "data").string() +
            " " + environment + " timeout 60 " + launcher + " " + program_.string() + " " +
            arguments + " > " + (folder_ / "out.txt").string() + " 2> " +
            (folder_ / "err.txt").string();
        run.Status = Shell(command);
        run.Out = ReadText(folder_ / "out.txt");
        run.Err = ReadText(folder_ / "err.txt");
        return run;
    }

    // The program under test becomes Program, copied into the folder.
    void UseProgram(const fs::path& program) {
        fs::remove(program_);
        fs::copy_file(program, program_);
    }

    std::string LogText() const {
        const fs::path folder = folder_ / "data" / "ZivovaDuv";
        std::string text;
        if (fs::exists(folder)) {
            for (const auto& entry : fs::directory_iterator(folder)) {
                if (entry.path().extension() == ".zdl") {
                    text += ReadText(entry.path());
                }
            }
        }
        return text;
    }

    bool LogWritten() const {
        const fs::path folder = folder_ / "data" / "ZivovaDuv";
        if (!fs::exists(folder)) {
            return false;
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".zdl") {
                return true;
            }
        }
        return false;
    }

    fs::path folder_;
    fs::path program_;
};

TEST_F(ChildProcess, AnExceptionInAStaticInitialiserIsReported) {
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    const TRun run = Run("", "ZD_CASE=static");
    EXPECT_NE(run.Out.find("EOrderError"), std::string::npos) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("Falha ao iniciar os pedidos."), std::string::npos);
    EXPECT_TRUE(LogWritten());
    EXPECT_EQ(run.Status, 128 + SIGABRT);
}

TEST_F(ChildProcess, AProgramWithoutAWindowPrintsTheConsoleReport) {
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    const TRun run = Run("unhandled");
    TZivovaDuvModuleOptions defaults("", false);
    EXPECT_EQ(run.Out.rfind(defaults.Text(4) + "\r\n\r\n", 0), 0u) << run.Out;
    // The terminal reads UTF-8; the log holds the library's code page.
    EXPECT_NE(run.Out.find("Pedido sem itens para o paciente João."), std::string::npos);
    EXPECT_NE(LogText().find("Pedido sem itens para o paciente Jo\xE3o."), std::string::npos);
}

TEST_F(ChildProcess, AFilterEndsTheProgramAfterTheReport) {
    StoreTerminatingFilter(1);
    const TRun run = Run("caught " + (folder_ / "starts.txt").string());
    EXPECT_EQ(run.Status, 1) << run.Out << run.Err;
    EXPECT_EQ(run.Out.find("framework handles it"), std::string::npos);
    EXPECT_TRUE(LogWritten());
    EXPECT_EQ(ReadText(folder_ / "starts.txt"), "start\n");
}

TEST_F(ChildProcess, AFilterRestartsTheProgramWithItsCommandLine) {
    StoreTerminatingFilter(2);
    const fs::path starts = folder_ / "starts.txt";
    const TRun run = Run("caught " + starts.string());
    EXPECT_EQ(run.Status, 1) << run.Err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadText(starts) != "start\nstart\n" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadText(starts), "start\nstart\n");
}

TEST_F(ChildProcess, WithoutFilterOrRequestTheFrameworkGoesOnWithThreadOptions128) {
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetThreadOptions(options.ThreadOptions() | 128);
    });
    const TRun run = Run("caught");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("framework handles it"), std::string::npos);
    EXPECT_TRUE(LogWritten());
}

TEST_F(ChildProcess, WithoutStoredOptionsTheLibraryStaysInactive) {
    const TRun run = Run("unhandled");
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.find("ZivovaDuv"), std::string::npos);
    EXPECT_FALSE(LogWritten());
    EXPECT_EQ(run.Status, 128 + SIGABRT);
}

TEST_F(ChildProcess, TheSameCallPathGivesTheSameIdentifierAndAnotherPathAnother) {
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    const TRun run = Run("identifiers");
    std::vector<std::string> identifiers;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("2.7 ID") != std::string::npos) {
            identifiers.push_back(line.substr(line.find(':') + 2, 4));
        }
    }
    ASSERT_EQ(identifiers.size(), 3u) << run.Out;
    EXPECT_EQ(identifiers[0], identifiers[1]);
    EXPECT_NE(identifiers[0], identifiers[2]);
    EXPECT_NE(run.Out.find("CloseOrder"), std::string::npos);
}

// A call-stack row's address is the place of the call its line names: addr2line on the
// address gives the line the row shows. The offset in brackets counts from the line the
// routine is declared on, also for a routine that sets up no frame.
TEST_F(ChildProcess, EachStackRowsAddressAndOffsetAgreeWithItsLine) {
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    const TRun run = Run("identifiers");
    const std::size_t modules = run.Out.find("Modules Information:");
    std::smatch found;
    const std::string afterModules = run.Out.substr(std::min(modules, run.Out.size()));
    ASSERT_TRUE(
        std::regex_search(afterModules, found, std::regex(R"(\|([0-9A-F]{16})\|cases +\|)")))
        << run.Out;
    const std::uint64_t base = std::stoull(found[1].str(), nullptr, 16);
    const std::string source =
        ReadText(VELKORAN_SOURCE_DIR "/tests/integration/zd_processing/cases/processing_cases.cpp");
    // The line of the routine's definition: a line of the file's scope naming it, whatever it
    // returns (the stack goes down to main).
    const auto declaredOn = [&source](const std::string& routine) {
        std::istringstream lines(source);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (!line.empty() && line[0] != ' ' &&
                line.find(" " + routine + "(") != std::string::npos) {
                return number;
            }
        }
        ADD_FAILURE() << routine << " is not defined in the cases' source";
        return 0;
    };
    const std::regex row(
        R"(\|([0-9A-F]{16})\|cases +\|[^|\n]*\|[^|\n]*\|(\w+) *\|(\d+)\[(\d+)\] *\|)");
    std::string addresses;
    std::vector<std::string> shown;
    for (auto it = std::sregex_iterator(run.Out.begin(), run.Out.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& cells = *it;
        addresses += " 0x" + IntToHex(std::stoull(cells[1].str(), nullptr, 16) - base, 1);
        shown.push_back(cells[3].str());
        EXPECT_EQ(std::stoi(cells[3].str()) - declaredOn(cells[2].str()), std::stoi(cells[4].str()))
            << cells[0].str();
    }
    ASSERT_GE(shown.size(), 3u) << run.Out;
    const fs::path lines = folder_ / "lines.txt";
    ASSERT_EQ(Shell("addr2line -e " + program_.string() + addresses + " > " + lines.string()), 0);
    std::istringstream resolved(ReadText(lines));
    for (const std::string& line : shown) {
        std::string place;
        std::getline(resolved, place);
        place = place.substr(0, place.find(' '));
        EXPECT_EQ(place.substr(place.rfind(':') + 1), line) << place;
    }
}

// The program's stored data are mapped from its file once, at start, and the reports resolve
// its call stacks from that mapping.
TEST_F(ChildProcess, TheStoredDataAreMappedOnceForTheWholeRun) {
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    const TRun run = Run("maps");
    EXPECT_NE(run.Out.find("CloseOrder"), std::string::npos) << run.Out;
    const TFileReader file(program_.string());
    const auto section = FindElfSection(
        file.Size(),
        [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
            return file.ReadAt(offset, out);
        },
        "ELDATA");
    ASSERT_TRUE(section);
    const std::uint64_t page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    int mappings = 0;
    std::istringstream lines(run.Out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string map, range, flags, offset;
        if (fields >> map >> range >> flags >> offset && map == "map" &&
            std::stoull(offset, nullptr, 16) == section->Offset - section->Offset % page) {
            ++mappings;
        }
    }
    EXPECT_EQ(mappings, 1) << run.Out;
}

TEST_F(ChildProcess, AComponentNeedsTheLibraryActiveInItsModule) {
    EXPECT_EQ(Run("component").Out,
              "\nCannot use a 'TZivovaDuv' component in module \"cases\", without activate "
              "ZivovaDuv.\nTo activate ZivovaDuv use the new IDE \"Project/ZivovaDuv "
              "Options...\" menu.");
    StoreOptions([](TZivovaDuvModuleOptions&) {});
    EXPECT_EQ(Run("component").Out, "component created\n");
}

TEST_F(ChildProcess, DamagedStoredDataCountAsAbsentWithOneLineOnStandardError) {
    std::ofstream(folder_ / "block.bin", std::ios::binary) << "ELDATA but not a block at all";
    AddSection(folder_ / "block.bin");
    const TRun run = Run("unhandled");
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("ZivovaDuv: the data stored in"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Err.find("ZivovaDuv: the data stored in"),
              run.Err.rfind("ZivovaDuv: the data stored in"));
    EXPECT_FALSE(LogWritten());
}

TEST_F(ChildProcess, TheReportGoesToTheSMTPServerOfTheOptions) {
    test::SMTPPeer smtp;
    ASSERT_NE(smtp.Port(), 0);
    StoreOptions([&](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(smtp.Port());
        options.SetEmailRecipients("suporte@farmacia.test");
        options.SetEmailSubject("Erro no pedido");
    });
    const fs::path temporary = folder_ / "tmp";
    fs::create_directories(temporary);
    const TRun run = Run("unhandled", "TMPDIR=" + temporary.string());
    EXPECT_TRUE(LogWritten()) << run.Out << run.Err;
    const std::string message = smtp.Message(1);
    EXPECT_NE(message.find("suporte@farmacia.test"), std::string::npos) << run.Err;
    EXPECT_NE(message.find("Erro no pedido"), std::string::npos);
    // The program ends at once after its report, and its report files go with it.
    EXPECT_TRUE(fs::is_empty(temporary));
}

// A log another process keeps locked cannot be read for its version: the report is still sent.
TEST_F(ChildProcess, ALogHeldByAnotherProcessStillLetsTheReportBeSent) {
    test::SMTPPeer smtp;
    ASSERT_NE(smtp.Port(), 0);
    StoreOptions([&](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetLogOptions(options.LogOptions() | kLogDeleteOnNewVersion);
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(smtp.Port());
        options.SetEmailRecipients("suporte@farmacia.test");
    });
    const fs::path logFolder = folder_ / "data" / "ZivovaDuv";
    fs::create_directories(logFolder);
    const int held = open((logFolder / "cases.zdl").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const TRun run = Run("unhandled");
    close(held);
    EXPECT_NE(smtp.Message(1).find("suporte@farmacia.test"), std::string::npos)
        << run.Out << run.Err;
    // Support learns why the report is missing from the log.
    const std::string libraryLog = ReadText(logFolder / "cases.log");
    EXPECT_NE(libraryLog.find("Timed out waiting for the lock of the log file"), std::string::npos)
        << libraryLog;
}

// A site sends its reports elsewhere, or at all, through its provider's login, by the
// library's INI file, without a build; a line it cannot take changes nothing, and the library's
// log says at start which lines it took and which it refused.
TEST_F(ChildProcess, TheLibrarysIniFileSetsTheOptionsOverTheStoredOnes) {
    test::SMTPPeer smtp;
    ASSERT_NE(smtp.Port(), 0);
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(1);
        options.SetEmailRecipients("ninguem@farmacia.test");
    });
    fs::create_directories(folder_ / "data" / "ZivovaDuv");
    std::ofstream(folder_ / "data" / "ZivovaDuv" / "ZivovaDuv.ini")
        << "[cases]\r\nEmailSendMode=2\r\nSMTPPort=" << smtp.Port()
        << "\r\nEmailRecipients=suporte@farmacia.test\r\nSMTPUserID=farmacia\r\n"
           "SMTPPassword=s3nha\r\nDialogType=9\r\nSMTPHots=10.0.0.5\r\n";
    const TRun run = Run("unhandled");
    EXPECT_TRUE(LogWritten()) << run.Out << run.Err;
    const std::string message = smtp.Message(1);
    EXPECT_NE(message.find("suporte@farmacia.test"), std::string::npos) << run.Err;
    EXPECT_EQ(message.find("ninguem@farmacia.test"), std::string::npos);
    EXPECT_NE(smtp.Raw(1).find("AUTH LOGIN\r\nZmFybWFjaWE=\r\nczNuaGE=\r\n"), std::string::npos);

    const std::string libraryLog = ReadText(folder_ / "data" / "ZivovaDuv" / "cases.log");
    for (const std::string& line : {
             std::string("ZivovaDuv.ini [cases] line 2 taken: EmailSendMode=2\r\n"),
             std::string("ZivovaDuv.ini [cases] line 6 taken: SMTPPassword=********\r\n"),
             std::string("ZivovaDuv.ini [cases] line 7 refused, the stored value stays: "
                         "DialogType=9 (not a number from 0 to 3)\r\n"),
             std::string("ZivovaDuv.ini [cases] line 8 refused, the stored value stays: "
                         "SMTPHots=10.0.0.5 (no such setting)\r\n"),
         }) {
        EXPECT_NE(libraryLog.find(line), std::string::npos) << line << libraryLog;
    }
    EXPECT_EQ(libraryLog.find("s3nha"), std::string::npos);
    EXPECT_EQ(libraryLog.find("line 2 taken"), libraryLog.rfind("line 2 taken")) << libraryLog;
}

// What a common editor saves as "UTF-8" is read as the site wrote it; a section the library
// cannot read is said to be so; no login nor password reaches the log, even misspelt; and a
// line of the file stays one line of the log, whatever carriage return it holds.
TEST_F(ChildProcess, TheIniFileIsReadAsAnEditorSavesItAndKeepsItsSecrets) {
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    struct Case {
        std::string File;
        std::vector<std::string> Logged;
    };
    const std::string utf16 = std::string("\xFF\xFE[\0c\0a\0s\0e\0s\0]\0\r\0\n\0", 20) +
                              std::string("E\0r\0r\0o\0r\0s\0N\0u\0m\0b\0e\0r\0=\0007\0", 28);
    for (const Case& c : {
             Case{"\xEF\xBB\xBF[cases]\r\nErrorsNumber=7\r\nSMTPPassword segredo\r\n"
                  "SMTPPass=s3nha\r\nSMTPUserID=balcao\r\nProxyPassword=\r\n",
                  {"ZivovaDuv.ini [cases] line 2 taken: ErrorsNumber=7\r\n",
                   "ZivovaDuv.ini [cases] line 3 refused, the stored value stays: "
                   "SMTPPassword ******** (no \"=\")\r\n",
                   "ZivovaDuv.ini [cases] line 4 refused, the stored value stays: "
                   "SMTPPass=******** (no such setting)\r\n",
                   "ZivovaDuv.ini [cases] line 5 taken: SMTPUserID=********\r\n",
                   "ZivovaDuv.ini [cases] line 6 taken: ProxyPassword=\r\n"}},
             Case{utf16,
                  {"ZivovaDuv.ini [cases] cannot be read: line 1 stands before any "
                   "section\r\n"}},
             Case{"[cases]\r\nSMTPHots=10.0.0.5\rZivovaDuv.ini [cases] line 9 taken: forged\r\n",
                  {"ZivovaDuv.ini [cases] line 2 refused, the stored value stays: "
                   "SMTPHots=10.0.0.5 ZivovaDuv.ini [cases] line 9 taken: forged (no such "
                   "setting)\r\n"}},
         }) {
        const fs::path data = folder_ / "data" / "ZivovaDuv";
        fs::remove_all(data);
        fs::create_directories(data);
        std::ofstream(data / "ZivovaDuv.ini", std::ios::binary) << c.File;
        const TRun run = Run("unhandled");
        const std::string libraryLog = ReadText(data / "cases.log");
        for (const std::string& line : c.Logged) {
            EXPECT_NE(libraryLog.find(line), std::string::npos) << line << libraryLog << run.Err;
        }
        for (const char* secret : {"segredo", "s3nha", "balcao"}) {
            EXPECT_EQ(libraryLog.find(secret), std::string::npos) << secret;
        }
    }
}

// The log, the library's log and a kept unsent zip name patients: a new one is readable by
// its owner alone, while a log a site opened to a group stays so.
TEST_F(ChildProcess, NewReportFilesAreTheirOwnersAlone) {
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(1);
        options.SetEmailRecipients("suporte@farmacia.test");
        options.SetThreadOptions(options.ThreadOptions() | kThreadKeepFailedZip);
    });
    const fs::path data = folder_ / "data" / "ZivovaDuv";
    const auto mode = [](const fs::path& file) {
        struct stat status {};
        return stat(file.c_str(), &status) == 0 ? status.st_mode & 0777 : 0u;
    };
    TRun run = Run("unhandled");
    std::vector<fs::path> files{data / "cases.zdl", data / "cases.log"};
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() == ".zip") {
            files.push_back(entry.path());
        }
    }
    ASSERT_EQ(files.size(), 3u) << run.Out << run.Err;
    for (const fs::path& file : files) {
        EXPECT_EQ(mode(file), 0600u) << file;
    }
    ASSERT_EQ(chmod((data / "cases.zdl").c_str(), 0640), 0);
    run = Run("unhandled");
    EXPECT_EQ(Occurrences(LogText(), "Pedido sem itens"), 2u) << run.Err;
    EXPECT_EQ(mode(data / "cases.zdl"), 0640u);
}

// A process killed while it saved the log left its copy of the whole log, patients' names and
// all, beside it; the next start removes it, and leaves the copy of a process still running.
TEST_F(ChildProcess, TheNextStartRemovesTheCopiesOfSaversThatDied) {
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    const pid_t dead = fork();
    if (dead == 0) {
        _exit(0);
    }
    ASSERT_GT(dead, 0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
    const fs::path data = folder_ / "data" / "ZivovaDuv";
    fs::create_directories(data);
    const fs::path deadCopy = data / ("cases.zdl." + std::to_string(dead) + ".tmp");
    const fs::path liveCopy = data / ("cases.zdl." + std::to_string(getpid()) + ".tmp");
    const fs::path otherFile = data / ("outro.zdl." + std::to_string(dead) + ".tmp");
    for (const fs::path& file : {deadCopy, liveCopy, otherFile}) {
        std::ofstream(file) << "Paciente Joao";
    }
    const TRun run = Run("component");
    EXPECT_FALSE(fs::exists(deadCopy)) << run.Out << run.Err;
    EXPECT_TRUE(fs::exists(liveCopy));
    EXPECT_TRUE(fs::exists(otherFile));
}

// The button the user presses in the report dialog, and whether the report is then mailed.
struct TSendChoice {
    const char* Button;
    bool Sent;
};

class ReportDialogChoice : public ChildProcess,
                           public ::testing::WithParamInterface<TSendChoice> {};

TEST_P(ReportDialogChoice, TheViewersReportDialogSendsTheReportOnlyWhenTheUserChoosesTo) {
    const TSendChoice& choice = GetParam();
    test::SMTPPeer smtp;
    ASSERT_NE(smtp.Port(), 0);
    StoreOptions([&](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(2);
        options.SetEmailSendMode(2);
        options.SetSMTPHost("127.0.0.1");
        options.SetSMTPPort(smtp.Port());
        options.SetEmailRecipients("suporte@farmacia.test");
    });
    const TRun run =
        Run("window",
            "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + (folder_ / "config").string() +
                " ZIVOVADUV_VIEWER=" VIEWER " ZIVOVADUV_VIEWER_SCRIPT=click:" + choice.Button);
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_NE(run.Out.find("after the report"), std::string::npos);
    EXPECT_EQ(smtp.Message(1).find("suporte@farmacia.test") != std::string::npos, choice.Sent)
        << run.Err;
    EXPECT_TRUE(LogWritten());
}

INSTANTIATE_TEST_SUITE_P(Buttons, ReportDialogChoice,
                         ::testing::Values(TSendChoice{"ctl1000", true},
                                           TSendChoice{"ctl1001", false}),
                         [](const ::testing::TestParamInfo<TSendChoice>& info) {
                             return std::string(info.param.Button);
                         });

// While the program runs, the module's options image lies in its temporary folder under the
// process id and the module; it goes with the program.
TEST_F(ChildProcess, TheOptionsImageLastsAsLongAsTheRun) {
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetEmailRecipients("suporte@farmacia.test");
    });
    fs::create_directories(folder_ / "tmp");
    const TRun run = Run("temporary", "TMPDIR=" + (folder_ / "tmp").string());
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_TRUE(std::regex_search(run.Out, std::regex("file [0-9A-F]{16}\\.bin\n"))) << run.Out;
    EXPECT_NE(run.Out.find("recipients suporte@farmacia.test\n"), std::string::npos) << run.Out;
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// The library ends after the program's static objects are gone: what its end uses must
// outlive them, or it writes into freed memory (checked by valgrind, which fails the run).
TEST_F(ChildProcess, TheLibrarysEndUsesNothingTheProgramsEndDestroyed) {
    VELKORAN_SKIP_UNDER_SANITIZERS(velkoran::testing::kRunsUnderValgrind);
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    fs::create_directories(folder_ / "tmp");
    const TRun run =
        Run("temporary", "TMPDIR=" + (folder_ / "tmp").string(), "valgrind -q --error-exitcode=99");
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_TRUE(fs::is_empty(folder_ / "tmp"));
}

// The detailed dialog's modules page lists a library the program loaded with its size in
// kilobytes, as the viewer shows it.
TEST_F(ChildProcess, TheDetailedDialogListsAModulesSizeInKilobytes) {
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(3);
        options.SetDetailsStartPage(2);
    });
    const fs::path rows = folder_ / "rows.txt";
    const TRun run =
        Run(std::string("module ") + TINY_MODULE,
            "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + (folder_ / "config").string() +
                " ZIVOVADUV_VIEWER=" VIEWER " ZIVOVADUV_VIEWER_SCRIPT='rows:" + rows.string() +
                ";wait:300;click:ctl2'");
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    const std::string shown = ReadText(rows);
    std::string module;
    std::istringstream lines(shown);
    for (std::string row; std::getline(lines, row);) {
        if (row.find("|libzd_tiny_module.so|") != std::string::npos) {
            module = row;
        }
    }
    EXPECT_NE(module.find("|3 Kb|"), std::string::npos) << shown;
}

// The CPU block of a fault's report, laid out for 64-bit registers and addresses: every dump
// line as wide as the rules above it, the memory half starting at the exception address.
void ExpectCPUBlockOfA64BitFault(const std::string& log) {
    std::smatch address;
    ASSERT_TRUE(std::regex_search(log, address, std::regex(R"(2\.2 Address *: ([0-9A-F]{16}))")));
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(   RIP: [0-9A-F]{16}\r\n)")));
    const std::string rules = std::string(34, '-') + "   " + std::string(83, '-') + "\r\n";
    const std::size_t dump = log.find(rules);
    ASSERT_NE(dump, std::string::npos) << log;
    const std::regex line(
        R"(([0-9A-F]{16}): [0-9A-F]{16}   ([0-9A-F]{16}):  (?:[0-9A-F]{2} ){16}[ -~]{16})");
    std::istringstream lines(log.substr(dump + rules.size()));
    std::string text;
    for (int i = 0; i < 16; ++i) {
        ASSERT_TRUE(std::getline(lines, text)) << log.substr(dump);
        text.erase(text.find_last_not_of('\r') + 1);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(text, parts, line)) << text;
        EXPECT_EQ(text.size(), rules.size() - 2) << text;
        if (i == 0) {
            EXPECT_EQ(parts[2].str(), address[1].str());
        }
    }
}

// A fault in a library's code is not thrown in the program, yet its report names it as the
// same fault in the program's code would be named.
TEST_F(ChildProcess, AFaultInALibraryIsReportedAsAnAccessViolation) {
    VELKORAN_SKIP_UNDER_SANITIZERS(velkoran::testing::kCrashesOnPurpose);
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    const TRun run = Run("library_fault");
    EXPECT_EQ(run.Status, 128 + SIGSEGV) << run.Err;
    const std::string log = LogText();
    EXPECT_EQ(Occurrences(log, "Type          : EAccessViolation"), 1u) << log;
    EXPECT_NE(log.find("in module 'libc.so.6'. Read of address 0000000000000010."),
              std::string::npos)
        << log;
    // The faulting thread is the marked one although its innermost frames, in libc, have no
    // names to show; a thread without a class is named as the system names it.
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\|\*Exception Thread: ID=\d+; Priority=Normal; Class=cases; \[Main\])")))
        << log;
    ExpectCPUBlockOfA64BitFault(log);
}

// The assembler section decodes code that ran in the processor's 32-bit mode as 32-bit code.
TEST_F(ChildProcess, TheAssemblerOfA32BitCodeFaultIsDecodedAs32BitCode) {
    VELKORAN_SKIP_UNDER_SANITIZERS(velkoran::testing::kCrashesOnPurpose);
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    const TRun run = Run("compat_fault");
    EXPECT_EQ(run.Status, 128 + SIGSEGV) << run.Err;
    const std::string log = LogText();
    // An eight-digit address, and the 32-bit reading of the faulting bytes (as 64-bit code
    // they would read relative to the instruction pointer).
    EXPECT_TRUE(std::regex_search(
        log,
        std::regex(R"((^|[^0-9A-F])[0-9A-F]{8}  mov +eax, dword ptr \[\$0+\] +; <-- EXCEPTION)")))
        << log;
}

TEST_F(ChildProcess, AFrozenMainWindowGivesOneReportHoweverLongItStaysFrozen) {
    UseProgram(FREEZE_CASE);
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetFreezeActivate(true);
        options.SetFreezeTimeout(1);
    });
    const TRun run = Run("3500", "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    const std::string log = LogText();
    EXPECT_EQ(Occurrences(log, "Type          : EFrozenApplication"), 1u) << log;
    // The main thread's stack as it stood while frozen, marked as the one the report is about.
    EXPECT_NE(log.find("|freeze_case.cpp"), std::string::npos);
    EXPECT_TRUE(
        std::regex_search(log, std::regex(R"(\|\*Exception Thread: ID=\d+; [^\r]*\[Main\])")))
        << log;
}

// The stored data say whether the leak catcher catches: without its bit nothing is reported.
// The leak options stored with the program, and how many leak reports its run then logs.
struct TLeakCase {
    const char* LeakOptions;
    std::size_t Reports;
};

class StoredLeakOptions : public ChildProcess, public ::testing::WithParamInterface<TLeakCase> {};

TEST_P(StoredLeakOptions, TheLeaksOfTheRunAreReportedAtItsEndWhenTheStoredDataAskForIt) {
    VELKORAN_SKIP_UNDER_SANITIZERS(velkoran::testing::kReplacesTheAllocator);
    UseProgram(LEAK_CASE);
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); },
                 std::string("--leak-options ") + GetParam().LeakOptions);
    const TRun run = Run("");
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(Occurrences(LogText(), "Type          : EMemoryLeak"), GetParam().Reports)
        << LogText();
}

INSTANTIATE_TEST_SUITE_P(LeakOptions, StoredLeakOptions,
                         ::testing::Values(TLeakCase{"27", 1}, TLeakCase{"0", 0}),
                         [](const ::testing::TestParamInfo<TLeakCase>& info) {
                             return "Bits" + std::string(info.param.LeakOptions);
                         });

// The number a case printed after Label; -1 when it printed none.
long Printed(const std::string& out, const std::string& label) {
    const std::size_t at = out.find(label + " ");
    return at == std::string::npos ? -1 : std::stol(out.substr(at + label.size() + 1));
}

// The 16 MB reserve stands from the start, gives its room to the report while one is made,
// and stands again after it.
TEST_F(ChildProcess, TheEmergencyReserveIsFreedOnlyWhileAReportIsMade) {
    StoreOptions([](TZivovaDuvModuleOptions& options) { options.SetDialogType(0); });
    const TRun run = Run("reserve");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const long before = Printed(run.Out, "reserve before");
    const long during = Printed(run.Out, "during");
    const long after = Printed(run.Out, "after");
    EXPECT_GE(before, 1) << run.Out;
    EXPECT_EQ(during, before - 1) << run.Out;
    EXPECT_EQ(after, before) << run.Out;
}

// The zip a mail the peer accepted carries.
std::string MailedZip(const std::string& message) {
    const std::size_t disposition = message.find("filename=\"");
    if (disposition == std::string::npos) {
        return {};
    }
    const std::size_t start = message.find("\r\n\r\n", disposition);
    std::string base64 = message.substr(start + 4, message.find("\r\n--=_", start) - start - 4);
    std::erase(base64, '\r');
    std::erase(base64, '\n');
    return Base64DecodeString(base64);
}

// The XML copy of a sent report carries the steps to reproduce the user typed and the names
// of the program's routines, deciphered with the pass phrase the program gives when its
// stored data leave it out (the log itself shows them enciphered).
TEST_F(ChildProcess, TheXMLCopyCarriesTheUsersStepsAndTheDecipheredNames) {
    test::SMTPPeer smtp;
    ASSERT_NE(smtp.Port(), 0);
    StoreOptions(
        [&](TZivovaDuvModuleOptions& options) {
            options.SetDialogType(2);
            options.SetEmailSendMode(2);
            options.SetSMTPHost("127.0.0.1");
            options.SetSMTPPort(smtp.Port());
            options.SetEmailRecipients("suporte@farmacia.test");
            options.SetAttachOptions(options.AttachOptions() | kAttachXMLCopy);
        },
        "--pass-phrase segredo --hide-pass-phrase");
    const TRun run = Run(
        "password", "QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=" + (folder_ / "config").string() +
                        " ZIVOVADUV_VIEWER=" VIEWER
                        " ZIVOVADUV_VIEWER_SCRIPT='set:ctl109=Abri o pedido "
                        "7;click:ctl1000'");
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    const std::string zip = MailedZip(smtp.Message(1));
    ASSERT_FALSE(zip.empty()) << smtp.Message(1) << run.Err;
    std::ofstream(folder_ / "mailed.zip", std::ios::binary) << zip;
    std::string xml;
    for (const auto& [name, bytes] : test::ZipEntries((folder_ / "mailed.zip").string())) {
        if (name.ends_with(".xml")) {
            xml = bytes;
        }
    }
    ASSERT_FALSE(xml.empty());
    EXPECT_NE(xml.find("Abri o pedido 7"), std::string::npos) << xml;
    EXPECT_NE(xml.find("CloseOrder"), std::string::npos) << xml;
    EXPECT_EQ(LogText().find("CloseOrder"), std::string::npos) << LogText();
}

// With ThreadOptions bit 4 the program's other threads stay stopped while the report is
// shown, and run on after it; without it they never stop.
// The stored ThreadOptions, and whether the other threads then stop while the report is shown.
struct THoldCase {
    std::uint16_t ThreadOptions;
    bool Held;
};

class HeldThreads : public ChildProcess, public ::testing::WithParamInterface<THoldCase> {};

TEST_P(HeldThreads, TheOptionsHoldTheOtherThreadsWhileTheReportIsShown) {
    const THoldCase& hold = GetParam();
    StoreOptions([&](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(2);
        options.SetThreadOptions(hold.ThreadOptions);
    });
    const TRun run = Run("held");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const long whileShown = Printed(run.Out, "counted while shown");
    ASSERT_GE(whileShown, 0) << run.Out;
    EXPECT_EQ(whileShown == 0, hold.Held) << whileShown;
    EXPECT_GT(Printed(run.Out, "counted after"), 0) << run.Out;
}

INSTANTIATE_TEST_SUITE_P(ThreadOptions, HeldThreads,
                         ::testing::Values(THoldCase{88 | 4, true}, THoldCase{88, false}),
                         [](const ::testing::TestParamInfo<THoldCase>& info) {
                             return "Options" + std::to_string(info.param.ThreadOptions);
                         });

TEST_F(ChildProcess, AWindowThatAnswersInTimeIsNotReported) {
    UseProgram(FREEZE_CASE);
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetFreezeActivate(true);
        options.SetFreezeTimeout(1);
    });
    const TRun run = Run("300", "QT_QPA_PLATFORM=offscreen");
    EXPECT_EQ(run.Status, 0) << run.Out << run.Err;
    EXPECT_EQ(Occurrences(LogText(), "Type          : EFrozenApplication"), 0u);
}

// With LogOptions flag 4 the log of an older version of the program goes before the report is
// saved: the program's version comes from its version resource, and the log's from the "1.3"
// field of its last report.
TEST_F(ChildProcess, ANewVersionOfTheProgramStartsAFreshLog) {
    StoreOptions([](TZivovaDuvModuleOptions& options) {
        options.SetDialogType(0);
        options.SetLogOptions(options.LogOptions() | kLogDeleteOnNewVersion);
    });
    const auto setVersion = [&](const std::string& version) {
        const fs::path resource = folder_ / "version.txt";
        std::ofstream(resource) << "FileVersion=" << version << "\nFileDescription=Pedidos\n";
        ASSERT_EQ(Shell(std::string(OBJCOPY) +
                        " --remove-section=ZDVERSION --add-section ZDVERSION=" + resource.string() +
                        " " + program_.string()),
                  0);
    };
    for (const auto& [next, reports] : {std::pair{"2.1.0.0", 2u}, std::pair{"2.2.0.0", 1u}}) {
        setVersion("2.1.0.0");
        fs::remove_all(folder_ / "data");
        Run("unhandled");
        setVersion(next);
        Run("unhandled");
        const std::string log = LogText();
        const std::regex version(R"(1\.3 Version Number *: ([0-9.]+)\r\n)");
        std::vector<std::string> versions;
        for (auto at = std::sregex_iterator(log.begin(), log.end(), version);
             at != std::sregex_iterator(); ++at) {
            versions.push_back((*at)[1]);
        }
        ASSERT_EQ(versions.size(), reports) << next << log;
        EXPECT_EQ(versions.back(), next);
        EXPECT_TRUE(std::regex_search(
            log, std::regex(R"(1\.2 Name/Description *: cases - \(Pedidos\)\r\n)")));
    }
}

}  // namespace
}  // namespace zivovaduv
