// Creates the five databases of the program from the schema catalog, optionally with the demo
// data, embedded (files in a folder) or on a Firebird server.
#include "app/scrambler/password_scrambler.h"
#include "data/seed/demo_seed.h"
#include "tools/dbtool/database_setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>

#include <cstdio>

using namespace velkoran;

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Creates the databases dados, interfac, bkpped, local and tutorial.");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "Folder of the database files.");
    parser.addOption(
        {"server", "Create them on this Firebird server instead of embedded.", "host"});
    parser.addOption({"demo", "Load the demo data, dated from today."});
    parser.addOption({"replace", "Delete database files that exist already (embedded only)."});
    parser.addOption({"aliases", "Print the databases.conf lines that name the files."});
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    const dbtool::Place place{parser.value("server"), parser.positionalArguments().first()};
    if (parser.isSet("aliases")) {
        std::fputs(dbtool::AliasLines(place.folder).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (place.server.isEmpty() && !QDir().mkpath(place.folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(place.folder));
        return 1;
    }
    std::vector<schema::SeedRow> rows;
    if (parser.isSet("demo")) {
        rows = schema::DemoRows(QDate::currentDate(),
                                [](const QString& text) { return CodificaSenha(text); });
    }
    for (schema::Database database : schema::kAllDatabases) {
        const QString target = dbtool::DatabaseTarget(place, database);
        if (place.server.isEmpty() && QFile::exists(target)) {
            if (!parser.isSet("replace")) {
                std::fprintf(stderr, "%s exists already\n", qPrintable(target));
                return 1;
            }
            QFile::remove(target);
        }
        QString error;
        if (!dbtool::RunScript(dbtool::SetupScript(database, target, rows), &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(target), qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(target));
    }
    return 0;
}
