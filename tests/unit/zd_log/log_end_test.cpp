#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "exception/base/options/module_options.h"
#include "exception/base/utils/log_attribute.h"
#include "exception/capture/signals/minimal_report.h"
#include "exception/report/log/log_session.h"
#include "killed_child.h"
#include "log_fixture.h"

namespace zivovaduv {
namespace {

using testing::MiniReport;
using testing::RunKilledAt;
using testing::TScratchFolder;

// What the log must hold: the reports' texts, oldest first.
using TItems = std::vector<std::string>;

std::string Short(int id) {
    return MiniReport(std::to_string(id), "before the dialog");
}

// Longer or shorter than the short form, so that the replaced item is both.
std::string Full(int id) {
    return MiniReport(std::to_string(id), std::string(id % 2 == 0 ? 300 : 2, 'x'));
}

std::string Stored(const TItems& items) {
    std::string text;
    for (const std::string& item : items) {
        text += item + "\r\n\r\n\r\n\r\n";
    }
    return text;
}

class LogEnd : public ::testing::Test {
  protected:
    LogEnd() : options("/opt/velkoran/velkoran", false) {
        options.SetOutputPath(folder.File("velkoran.zdl"));
    }

    TItems Read() const {
        TItems items;
        const TLogFile log(folder.File("velkoran.zdl"), true);
        for (const std::string& item : log.Items()) {
            items.push_back(item.substr(0, item.size() - 6));
        }
        return items;
    }
    ino_t Inode() const {
        struct stat status {};
        stat(folder.File("velkoran.zdl").c_str(), &status);
        return status.st_ino;
    }
    void Add(const std::string& text, std::string_view replaced = {}) {
        TLogSession session;
        std::string textToSend;
        session.SaveReportToLogFile(options, text, textToSend, {}, replaced);
    }
    void BeforeDialog(const std::string& text) {
        TLogSession session;
        session.SaveReportBeforeDialog(options, text, {});
    }

    TScratchFolder folder;
    TZivovaDuvModuleOptions options;
};

TEST_F(LogEnd, ReportsGoAtTheFileEndAndOnlyATrimOrAForeignFileRewritesIt) {
    options.SetErrorsNumber(4);
    folder.Write("velkoran.zdl", Stored({Full(1)}) + "\r\n");  // another program's file
    const ino_t foreign = Inode();
    Add(Full(2));
    const ino_t indexed = Inode();
    EXPECT_NE(indexed, foreign) << "read and written anew once";
    BeforeDialog(Short(3));
    Add(Full(3), Short(3));
    Add(Full(4));
    EXPECT_EQ(Inode(), indexed) << "added and replaced in place";
    EXPECT_EQ(folder.Read("velkoran.zdl"), Stored({Full(1), Full(2), Full(3), Full(4)}));
    Add(Full(5));
    EXPECT_NE(Inode(), indexed) << "the oldest item goes with a rewrite";
    EXPECT_EQ(folder.Read("velkoran.zdl"), Stored({Full(2), Full(3), Full(4), Full(5)}));
    const ino_t trimmed = Inode();
    BeforeDialog(Short(6));
    EXPECT_NE(Inode(), trimmed) << "full again";
    const ino_t full = Inode();
    Add(Full(6), Short(6));
    EXPECT_EQ(Inode(), full) << "the short form replaced in place";
    EXPECT_EQ(Read(), (TItems{Full(3), Full(4), Full(5), Full(6)}));
}

// A save killed at any system call leaves the old log or the new one, whole, for a reader that
// comes before any other writer; the next save goes on from it. Short forms are replaced by
// their full reports, and a small maximum makes saves trim.
TEST_F(LogEnd, ASaveKilledAnywhereLeavesTheOldLogOrTheNewOne) {
    int killed = 0;
    int whole = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::filesystem::remove(folder.File("velkoran.zdl"));
        options.SetErrorsNumber(3 + static_cast<int>(random() % 4));
        TItems model;
        int shortId = 0;
        for (int step = 0; step < 25; ++step) {
            TItems next = model;
            std::function<void()> save;
            const int id = static_cast<int>(seed) * 100 + step;
            int shortCandidate = shortId;
            if (shortId != 0 && random() % 2 == 0) {
                const std::string replaced = Short(shortId);
                std::erase(next, replaced);
                save = [this, text = Full(shortId), replaced] { Add(text, replaced); };
                next.push_back(Full(shortId));
            } else if (shortId == 0 && random() % 3 == 0) {
                save = [this, id] { BeforeDialog(Short(id)); };
                next.push_back(Short(id));
                shortCandidate = id;
            } else {
                save = [this, id] { Add(Full(id)); };
                next.push_back(Full(id));
            }
            while (next.size() > static_cast<std::size_t>(options.ErrorsNumber())) {
                next.erase(next.begin());
            }
            const int killAt = random() % 4 == 0 ? 1000000 : 1 + static_cast<int>(random() % 160);
            const bool wasKilled = RunKilledAt(killAt, save);
            // A program that knows nothing of the library's notes reads the file as it stands.
            TItems raw;
            for (const std::string& item : ParseLogItems(folder.Read("velkoran.zdl"))) {
                raw.push_back(item.substr(0, item.size() - 6));
            }
            EXPECT_TRUE(raw == model || raw == next) << "step " << step << ": killed at " << killAt;
            const TItems read = Read();
            if (read == next) {
                model = next;
                ++whole;
            } else {
                ASSERT_TRUE(wasKilled) << "step " << step << ": a finished save lost its change";
                ASSERT_EQ(read, model) << "step " << step << ": killed at " << killAt;
                ++killed;
            }
            shortId = std::find(model.begin(), model.end(), Short(shortCandidate)) != model.end()
                          ? shortCandidate
                          : 0;
            if (!wasKilled) {
                EXPECT_EQ(folder.Read("velkoran.zdl"), Stored(model)) << "step " << step;
            }
        }
    }
    EXPECT_GT(killed, 50) << "kills that cut a change off";
    EXPECT_GT(whole, 50);
}

// A reader never sees a change half made: while another process puts faults in the log (each
// written before its dialog, then replaced), every read holds whole reports in order, a short
// form only last.
TEST_F(LogEnd, ReadersSeeEveryChangeWholeOrNotAtAll) {
    options.SetErrorsNumber(1000);
    Add(Full(0));
    constexpr int kFaults = 60;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int id = 1; id <= kFaults; ++id) {
            BeforeDialog(Short(id));
            Add(Full(id), Short(id));
        }
        _exit(0);
    }
    int reads = 0;
    for (bool running = true; running; ++reads) {
        running = waitpid(child, nullptr, WNOHANG) == 0;
        const TItems items = Read();
        ASSERT_FALSE(items.empty());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const bool last = i + 1 == items.size();
            const auto id = static_cast<int>(i);
            ASSERT_TRUE(items[i] == Full(id) || (last && items[i] == Short(id)))
                << "read " << reads << ", item " << i << ": " << items[i];
        }
    }
    EXPECT_EQ(Read().size(), kFaults + 1u);
}

// A fault's own report, written from its signal path, follows the log that a writer killed in
// the middle of replacing an item left: that log is put back first.
TEST_F(LogEnd, AMinimalReportFollowsTheLogAWriterLeftHalfChanged) {
    TMinimalReportSetup setup;
    setup.LogFileName = folder.File("velkoran.zdl");
    PrepareMinimalReports(setup);
    for (int killAt = 1;; ++killAt) {
        ASSERT_LT(killAt, 1000) << "no kill left a replaced item to put back";
        std::filesystem::remove(folder.File("velkoran.zdl"));
        Add(Full(1));
        BeforeDialog(Short(2));
        RunKilledAt(killAt, [this] { Add(Full(2), Short(2)); });
        const int fd = open(folder.File("velkoran.zdl").c_str(), O_RDONLY | O_CLOEXEC);
        TLogChangeNote note;
        const bool halfway = ReadLogChangeNote(fd, note) && note.Moved > 0;
        close(fd);
        if (halfway) {
            break;
        }
    }
    const std::uintptr_t stack[] = {0x401000};
    HoldMinimalReport({"EAccessViolation", "Access violation", 0x401000, gettid(), stack, 1});
    ASSERT_TRUE(WriteHeldReport(TMinimalReason::ErrorHappened));
    std::string minimal = TakeWrittenMinimalReport(gettid());
    while (minimal.ends_with("\r\n")) {
        minimal.resize(minimal.size() - 2);
    }
    DropHeldReport(0);
    EXPECT_EQ(Read(), (TItems{Full(1), Short(2), minimal}));
}

}  // namespace
}  // namespace zivovaduv
