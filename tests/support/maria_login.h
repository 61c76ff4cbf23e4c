#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include "tests/support/private_display.h"
#include "tests/support/wait_until.h"

namespace velkoran::testing {

// MARIA logs in at the login panel of the program run from Folder on Display. True once her
// order screen is up and her orders are loaded; false when the panel or the screen did not
// come. The caption names her before the orders are read: only the program's taking input
// again tells that the login is over.
inline bool LogInAsMaria(const PrivateDisplay& display, const QString& folder) {
    const auto window = [&](const QString& name) {
        return display.Xdotool({"search", "--onlyvisible", "--name", name}).section('\n', 0, 0);
    };
    if (!WaitUntil(
            [&] {
                return QFile::exists(QDir(folder).filePath("DiagIni.txt")) &&
                       !window("Dispensa").isEmpty();
            },
            60))
        return false;
    display.Type("maria");
    display.Type("1234");
    QString orderScreen;
    return WaitUntil(
               [&] {
                   orderScreen = window("MARIA");
                   return !orderScreen.isEmpty();
               },
               30) &&
           display.WaitForInputTaken(orderScreen, 60);
}

}  // namespace velkoran::testing
