/*
 * Shared helpers for the mail tests, built so that whatever the library sends lands in files a
 * test can read back. FakeReportHost hands the library its options, the attachment list, the texts
 * and a RecordingProgressWindow, and answers its notices from public fields a test sets. SMTPPeer
 * starts a python SMTP server in its own folder and learns its port from the server's output.
 * MailProgramStandIns writes shell scripts that log their arguments and exit with a chosen code,
 * and it replaces PATH for as long as it lives.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exception/base/utils/paths.h"
#include "exception/report/mail/email_report.h"
#include "tests/support/spawned_peer.h"

// What the mail tests share: a recording send-progress window, a report host with scripted
// event answers, the aiosmtpd peer, and stand-ins for the desktop's mail programs.
namespace zivovaduv::test {

// A missing file reads as an empty string, which Calls relies on when a program never ran.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Opens in binary mode and truncates, so CRLFs and NULs are written unchanged and an earlier exit
// code is replaced.
inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class RecordingProgressWindow : public TSendProgressWindow {
  public:
    // Each Show is logged with its flag, and open follows Show and Close so that IsOpen answers as
    // a real window would; a test may set open beforehand to act as an already open dialog.
    void Show(std::uint8_t flag) override {
        shown.push_back(flag);
        open = true;
    }
    bool IsOpen() const override { return open; }
    void SetStatusText(const std::string& text) override { statuses.push_back(text); }
    void SetPosition(int percent) override { positions.push_back(percent); }
    void Close() override {
        ++closes;
        open = false;
    }
    void DestroyModeless() override { ++destroys; }

    bool open = false;
    std::vector<int> shown;
    std::vector<std::string> statuses;
    std::vector<int> positions;
    int closes = 0;
    int destroys = 0;
};

class FakeReportHost : public TEmailReportHost {
  public:
    FakeReportHost() : options("/opt/velkoran/velkoran", false) {}

    const TZivovaDuvModuleOptions& Options() const override { return options; }
    std::string DisplayFileName(const std::string& fileName) const override {
        return "Shown__" + ExtractFileName(fileName);
    }
    std::string OwnerName() const override { return "Maria Silva"; }
    std::string MailDate() const override { return "Sat, 12 Dec 2026 10:00:00 -0300"; }
    TSendProgressWindow& ProgressWindow() override { return window; }

    // Logs "sending" or "sent" with 1 or 0 for execute; the sending notice returns false only
    // under vetoSending, and the sent notice passes execute back unchanged.
    bool ActionNotify(TEmailAction action, bool execute) override {
        events.push_back(std::string(action == TEmailAction::SendingEmail ? "sending" : "sent") +
                         (execute ? " 1" : " 0"));
        return action == TEmailAction::SendingEmail ? !vetoSending : execute;
    }
    bool ErrorNotify() override {
        events.push_back("error");
        // Each error uses up one retry: with retries at 1 the first call returns true and the
        // second false.
        return retries-- > 0;
    }
    std::vector<std::string> AttachedFiles() const override { return attached; }
    std::string TextToSend() const override { return textToSend; }
    std::string ReportText() const override { return "Report text"; }

    TZivovaDuvModuleOptions options;
    RecordingProgressWindow window;
    std::vector<std::string> attached;
    std::string textToSend = "Text to send";
    std::vector<std::string> events;
    bool vetoSending = false;
    int retries = 0;
};

// aiosmtpd on a free loopback port, recording into a folder of its own.
class SMTPPeer {
  public:
    // Members are built in declaration order, so folder_ is set before peer_ is started with it as
    // its argument.
    SMTPPeer()
        : folder_(MakeFolder()),
          peer_({"/usr/bin/python3", VELKORAN_SOURCE_DIR "/tests/integration/zd_mail/smtp_peer.py",
                 folder_}) {
        // Reads the peer's output until a "port N" line; if the output ends first, port_ stays 0.
        for (std::string line = peer_.ReadLine(); !line.empty(); line = peer_.ReadLine()) {
            if (line.rfind("port ", 0) == 0) {
                port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
                break;
            }
        }
    }
    ~SMTPPeer() { std::filesystem::remove_all(folder_); }

    std::uint16_t Port() const { return port_; }
    // What the client of the N-th connection sent, and the N-th message accepted.
    std::string Raw(int number) const {
        // Numbers start at 1 and name the files the peer writes into its folder.
        return ReadFile(folder_ + "/conn-" + std::to_string(number) + ".raw");
    }
    std::string Message(int number) const {
        return ReadFile(folder_ + "/msg-" + std::to_string(number) + ".eml");
    }
    bool HasConnection(int number) const {
        // Lets a test check that no further conversation took place.
        return std::filesystem::exists(folder_ + "/conn-" + std::to_string(number) + ".raw");
    }

  private:
    static std::string MakeFolder() {
        char pattern[] = "/tmp/zd_mail_smtp_XXXXXX";
        return mkdtemp(pattern);
    }

    std::string folder_;
    velkoran::test::SpawnedPeer peer_;
    std::uint16_t port_ = 0;
};

// "xdg-email" and "xdg-open" stand-ins first on PATH. Each call appends its arguments to
// <name>.calls; a number in <name>.exit is the exit code.
class MailProgramStandIns {
  public:
    MailProgramStandIns() {
        char pattern[] = "/tmp/zd_mail_bin_XXXXXX";
        folder_ = mkdtemp(pattern);
        for (const char* name : {"xdg-email", "xdg-open"}) {
            const std::string script = folder_ + "/" + name;
            // Each argument is written followed by a NUL, then a record of byte 036 and a NUL
            // closes the call; $0.exit is the same <name>.exit file that ExitWith writes, and
            // without it the exit code is 0.
            WriteFile(script,
                      "#!/bin/sh\n"
                      "calls=\"$(dirname \"$0\")/$(basename \"$0\").calls\"\n"
                      "printf '%s\\0' \"$@\" >> \"$calls\"\n"
                      "printf '\\036\\0' >> \"$calls\"\n"
                      "code=\"$(cat \"$0.exit\" 2>/dev/null)\"\n"
                      "exit \"${code:-0}\"\n");
            chmod(script.c_str(), 0755);
        }
        const char* path = std::getenv("PATH");
        // An unset PATH is saved as empty and restored as empty.
        savedPath_ = path != nullptr ? path : "";
        // Only the stand-ins: a mail program of this machine must never open.
        setenv("PATH", (folder_ + ":/usr/bin:/bin").c_str(), 1);
    }
    ~MailProgramStandIns() {
        setenv("PATH", savedPath_.c_str(), 1);
        std::filesystem::remove_all(folder_);
    }

    // Deleting the script lets a test see what happens when the program cannot be started.
    void Remove(const std::string& program) { std::filesystem::remove(folder_ + "/" + program); }
    void ExitWith(const std::string& program, int code) {
        WriteFile(folder_ + "/" + program + ".exit", std::to_string(code));
    }
    // Each call's arguments, in call order.
    std::vector<std::vector<std::string>> Calls(const std::string& program) const {
        std::vector<std::vector<std::string>> calls;
        std::vector<std::string> current;
        const std::string text = ReadFile(folder_ + "/" + program + ".calls");
        std::size_t start = 0;
        // Splits the file at each NUL; text after the last NUL, or arguments after the last 036
        // record, are never returned.
        for (std::size_t end = text.find('\0'); end != std::string::npos;
             start = end + 1, end = text.find('\0', start)) {
            const std::string argument = text.substr(start, end - start);
            // The 036 record ends one call, so a call without arguments still yields an empty
            // list.
            if (argument == "\036") {
                calls.push_back(current);
                current.clear();
            } else {
                current.push_back(argument);
            }
        }
        return calls;
    }

  private:
    std::string folder_;
    std::string savedPath_;
};

}  // namespace zivovaduv::test
