/*
 * Gives each viewer test a Qt widget application, a temporary directory standing in as the
 * configuration home, and a ready-made exception report request. SetUp must run before a test
 * touches the dialogs so that their settings file lands in that directory, which Ini then reads
 * back.
 */
#pragma once

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exception/base/options/customized_texts.h"
#include "exception/base/options/option_bits.h"
#include "exception/report/sysinfo/user_settings.h"
#include "exception/report/viewer/dialog_geometry.h"
#include "exception/report/viewer_channel/viewer_messages.h"
#include "tests/support/widget_application.h"

namespace zivovaduv {

// A private "$XDG_CONFIG_HOME" for the dialogs' settings file, and a report to show.
class ViewerTest : public ::testing::Test {
  protected:
    // The assertion stops the test before setenv when the directory could not be made; the third
    // argument, 1, replaces any XDG_CONFIG_HOME inherited from the environment.
    void SetUp() override {
        velkoran::testing::WidgetApplication();
        ASSERT_TRUE(config_.isValid());
        ::setenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit().constData(), 1);
    }

    // Builds an exception-dialog request with the given working type, every customized text taken
    // from the defaults, a message, a general text, and call-stack and module rows for the dialogs
    // to show.
    static TViewerShowRequest Request(std::uint8_t type) {
        TViewerShowRequest request;
        request.Head.DialogKind = static_cast<std::uint8_t>(TViewerDialogKind::Exception);
        request.Head.WorkingType = type;
        request.Head.DialogOptions = 399;
        request.Head.LogOptions = 48;
        request.Head.TerminateAction = 1;
        request.Head.ShowTerminate = 1;
        request.Head.SendOffered = 1;
        const TZivovaDuvTexts& texts = DefaultCustomizedTexts();
        for (int i = 0; i < kCustomizedTextCount; ++i) {
            request.SetCustomizedText(i, texts[static_cast<std::size_t>(i)]);
        }
        request.Texts[kFieldMessage] = "Access violation at address 00401008 in module 'velkoran'.";
        request.Texts[kFieldGeneralText] =
            "ZivovaDuv 6.0.6\r\n\r\nException:\r\n--------------\r\n  2.7 ID   : 0A1B";
        auto& stack = request.Lists[kListCallStack];
        // Rows read {image, header, colour kind, texts}: thread header rows carry image -1 and one
        // text, and only the first of them here gets colour kind 1.
        stack.push_back({-1, true, 1, {"*Exception Thread: ID=4021; Priority=0; Class="}});
        stack.push_back({3,
                         false,
                         0,
                         {"00401008", "velkoran", " OrderScreen", "TOrderForm", "Save", "120[4]",
                          "81985529216486895"}});
        stack.push_back({2, false, 0, {"00401100", "velkoran", "", "", "", ""}});
        stack.push_back({-1, true, 0, {"Calling Thread: ID=4000; Priority=0"}});
        stack.push_back({0, false, 0, {"7F001000", "libc.so.6", "", "", "start", ""}});
        request.Lists[kListModules].push_back({2,
                                               false,
                                               0,
                                               {"00400000", "velkoran", "", "1.0.0.0", "2 048",
                                                "2026-12-11 10:00:00", "/opt/velkoran/"}});
        return request;
    }

    // Returns an empty string when the settings file cannot be opened, for instance before any
    // dialog has written it.
    std::string Ini() const {
        QFile file(QString::fromStdString(UserSettingsFile()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    QTemporaryDir config_;
};

}  // namespace zivovaduv
