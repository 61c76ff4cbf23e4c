// The least a program of the system does before its user sees it: the Qt application, the
// embedded engine set up as the program sets it up, the five databases of the folder "data"
// attached, and one window shown with the event loop running.
#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QWidget>

#include <cstdio>

#include "framework/embedded_engine.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    velkoran::PrepareEmbeddedEngine(QStringLiteral("data/firebird"));
    for (const char* name : {"dados", "interfac", "bkpped", "local", "tutorial"}) {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QLatin1String(name));
        database.setDatabaseName(
            QDir(QStringLiteral("data"))
                .absoluteFilePath(QLatin1String(name) + QStringLiteral(".fdb")));
        database.setUserName(QStringLiteral("sysdba"));
        if (!database.open()) {
            std::fprintf(stderr, "cannot attach %s\n", name);
            return 1;
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("databases"));
    window.resize(808, 608);
    window.show();
    return application.exec();
}
