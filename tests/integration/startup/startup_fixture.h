#pragma once

#include "app/startup/program_halt.h"
#include "app/startup/program_startup.h"
#include "platform/clock.h"
#include "platform/scripted_prompts.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

namespace velkoran {

class VelkoranApplication;

namespace testing {

// The program started as it starts for a user: a temporary program folder holding the settings
// file, the demo databases embedded in a temporary data folder (made once for all tests), a
// fixed clock on Friday 11 December 2026 at 10:00, scripted prompts and a trap for the
// program's end.
class StartupTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static VelkoranApplication& Application();
    static QDateTime Friday() { return {QDate(2026, 12, 11), QTime(10, 0)}; }

    // Writes "VELKORAN.INI" with the settings every test needs and the given extra lines, each
    // a label of 48 characters and its value.
    void WriteSettings(const std::vector<std::pair<const char*, const char*>>& extra = {});
    // Starts the program; fails the test when it does not start.
    void Start();
    // Shows the main window and waits until it is the active window.
    void ShowAndActivate();
    // Processes events until the condition holds, for five seconds at most.
    static bool WaitUntil(const std::function<bool()>& condition);
    // Runs a statement on the central database, embedded in the data folder.
    void ExecuteCentral(const QString& sql);

    QString ProgramPath(const QString& name) const;
    QByteArray FileBytes(const QString& name) const;

    QTemporaryDir folder_;
    ScriptedPrompts prompts_{
        [](const QString& problem) { ADD_FAILURE() << problem.toStdString(); }};
    ScopedPrompts installedPrompts_{prompts_};
    FixedClock clock_{Friday()};
    ScopedClock installedClock_{clock_};
    // Reset to see the process end.
    std::optional<ScopedHaltTrap> halt_{std::in_place};
    std::unique_ptr<Program> program_;
};

}  // namespace testing
}  // namespace velkoran
