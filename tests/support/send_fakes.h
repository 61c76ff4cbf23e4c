/*
 * Both fakes turn each call into a line of text kept under a mutex, so tests can read the calls as
 * snapshots while sending threads still run. RecordingSendDialogs also keeps open and up flags
 * that the pipeline's queries see. ScriptedSendHost answers from callbacks and fields the test
 * sets, and tags every event with the send's EmailSubject.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/report/send/send_dialogs.h"
#include "exception/report/send/send_host.h"
#include "tests/support/closed_port.h"

// Recording stand-ins for what the send pipeline calls outside the library's core: the
// viewer's dialogs and the exception processing. Both may be called from sending threads.
namespace zivovaduv::test {

// The two email and two web actions get short names of their own; any other action is named
// "other".
inline std::string ActionName(TZivovaDuvActionType action) {
    switch (action) {
        case TZivovaDuvActionType::atSendingEmail:
            return "sending email";
        case TZivovaDuvActionType::atSentEmail:
            return "sent email";
        case TZivovaDuvActionType::atSendingWebMessage:
            return "sending web";
        case TZivovaDuvActionType::atSentWebMessage:
            return "sent web";
        default:
            return "other";
    }
}

class RecordingSendDialogs : public TSendDialogs {
  public:
    // For example, OpenSendProgress(2, true) is recorded as "open 2 modeless", since the uint8_t
    // flag is printed as a number.
    void OpenSendProgress(std::uint8_t flag, bool modeless) override {
        Record("open " + std::to_string(flag) + (modeless ? " modeless" : ""));
        // With comesUp false the call is still recorded, but the window never counts as open or
        // up, so a test can act out a progress window that failed to appear.
        if (comesUp) {
            open = true;
            up = true;
        }
    }
    bool SendProgressUp() override { return up; }
    bool SendProgressOpen() override { return open; }
    void SetSendStatus(const std::string& text) override { Record("status " + text); }
    void SetSendPosition(int percent) override { Record("position " + std::to_string(percent)); }
    void CloseSendProgress() override {
        Record("close");
        open = false;
        up = false;
    }
    // This is only recorded; open and up change solely through OpenSendProgress and
    // CloseSendProgress.
    void DestroyModelessSendProgress() override { Record("destroy"); }
    void ShowSendMessage(const std::string& caption, const std::string& text,
                         TMessageBoxKind kind) override {
        Record("message " + caption + " " + text +
               (kind == TMessageBoxKind::Error ? " (error)" : " (information)"));
    }

    // Returns a copy taken under the lock, so a test can read it while sending threads still
    // record.
    std::vector<std::string> Calls() {
        std::lock_guard guard(lock);
        return calls;
    }
    // The calls that start with Prefix.
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> found;
        for (const std::string& call : Calls()) {
            // rfind starting at position 0 can match only at the front, so this is a starts-with
            // test.
            if (call.rfind(prefix, 0) == 0) {
                found.push_back(call);
            }
        }
        return found;
    }

    std::atomic<bool> comesUp{true};

  private:
    void Record(const std::string& call) {
        std::lock_guard guard(lock);
        calls.push_back(call);
    }

    std::mutex lock;
    std::vector<std::string> calls;
    std::atomic<bool> open{false};
    std::atomic<bool> up{false};
};

class ScriptedSendHost : public TSendHost {
  public:
    using TEventScript = std::function<void(TZivovaDuvActionType, bool&, TZivovaDuvModuleOptions&)>;

    // The script runs first and may flip execute or change options, so the event records the
    // decision the pipeline goes on with, e.g. "Order 7: sending email 0" after a veto.
    void ActionNotify(TZivovaDuvActionType action, bool& execute,
                      TZivovaDuvModuleOptions& options) override {
        if (onAction) {
            onAction(action, execute, options);
        }
        Record(options, ActionName(action) + (execute ? " 1" : " 0"));
    }
    void ErrorNotify(TZivovaDuvActionType action, bool& retry,
                     TZivovaDuvModuleOptions& options) override {
        if (onError) {
            onError(action, retry, options);
        }
        Record(options, "error " + ActionName(action) + (retry ? " retry" : ""));
    }
    void AttachedFilesRequest(std::vector<std::string>& files,
                              TZivovaDuvModuleOptions& options) override {
        // Here the request is recorded before the script runs, and the script may edit the file
        // list the pipeline gets back.
        Record(options, "attached files");
        if (onAttachedFiles) {
            onAttachedFiles(files);
        }
    }
    std::vector<std::string> CustomWebFieldsRequest(TZivovaDuvModuleOptions& options) override {
        Record(options, "web fields");
        return webFields;
    }
    bool WindowsMayBeShown() override { return windows; }
    void CopyTextToClipboard(const std::string& text) override {
        std::lock_guard guard(lock);
        clipboard.push_back(text);
    }
    void SetTerminateApplication(std::uint8_t action) override {
        std::lock_guard guard(lock);
        terminateAsked.push_back(action);
        // terminateAsked keeps every request in order, while requested holds only the latest,
        // which RequestedTermination returns.
        requested = action;
    }
    std::optional<std::uint8_t> RequestedTermination() override {
        std::lock_guard guard(lock);
        return requested;
    }
    void TerminateApplication(bool restart) override {
        std::lock_guard guard(lock);
        terminations.push_back(restart);
    }
    std::vector<std::chrono::system_clock::time_point> RecentExceptionTimes() override {
        std::lock_guard guard(lock);
        return recentTimes;
    }

    // Each event as "<EmailSubject of the send's options>: <event>".
    std::vector<std::string> Events() {
        std::lock_guard guard(lock);
        return events;
    }

    // Scripts and answers are read without the lock, so a test sets them before sending starts.
    TEventScript onAction;
    TEventScript onError;
    std::function<void(std::vector<std::string>&)> onAttachedFiles;
    std::vector<std::string> webFields;
    bool windows = true;

    // Guards the vectors from clipboard to recentTimes and the private events; a test reading them
    // while threads may still send should take it too.
    std::mutex lock;
    std::vector<std::string> clipboard;
    std::vector<std::uint8_t> terminateAsked;
    std::optional<std::uint8_t> requested;
    std::vector<bool> terminations;
    std::vector<std::chrono::system_clock::time_point> recentTimes;

  private:
    void Record(const TZivovaDuvModuleOptions& options, const std::string& event) {
        std::lock_guard guard(lock);
        events.push_back(options.EmailSubject() + ": " + event);
    }

    std::vector<std::string> events;
};

using velkoran::testing::ClosedLoopbackPort;

}  // namespace zivovaduv::test
