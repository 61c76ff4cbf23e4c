// Creates the five databases of the program from the schema catalog, optionally with the demo
// data, embedded (files in a folder) or on a Firebird server.
#include "app/scrambler/password_scrambler.h"
#include "data/seed/demo_seed.h"
#include "tools/dbtool/database_setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <cstdio>
#include <exception>

using namespace velkoran;

// Arguments are checked first, then databases that exist are removed or refused, then all five are
// created, each target printed; a std::exception from setup ends in exit code 1.
int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Creates the databases dados, interfac, bkpped, local and tutorial: embedded as\n"
        "<folder>/<name>.fdb, or with --server on a Firebird server whose databases.conf\n"
        "gives each name as an alias (--aliases prints those lines for a folder).");
    parser.addHelpOption();
    parser.addPositionalArgument("folder", "Folder of the embedded database files.", "[folder]");
    parser.addOption({"server", "Create them on this server (host or host/port).", "host"});
    parser.addOption({"demo", "Load the demo data, dated from today."});
    parser.addOption({"replace", "Replace databases that exist already."});
    parser.addOption({"aliases", "Print the databases.conf lines for the folder and stop."});
    parser.process(application);

    // An empty server value selects the embedded engine in the folder, while a server alone may
    // run without a folder.
    const QStringList folders = parser.positionalArguments();
    const dbtool::Place place{parser.value("server"), folders.value(0)};
    // More than one folder, or neither a server nor a folder, shows the help and exits with code
    // 2.
    if (folders.size() > 1 || (place.server.isEmpty() && place.folder.isEmpty()))
        parser.showHelp(2);
    // The aliases request uses only the folder and stops before anything is checked or created.
    if (parser.isSet("aliases")) {
        std::fputs(dbtool::AliasLines(place.folder).toLocal8Bit().constData(), stdout);
        return 0;
    }
    try {
        // Only the embedded engine needs the folder, and mkpath also succeeds when it exists
        // already.
        if (place.server.isEmpty() && !QDir().mkpath(place.folder))
            throw std::runtime_error("cannot create " + place.folder.toStdString());
        // Every database is checked before any is created, so without --replace the first one
        // found stops the run with nothing removed or created.
        for (schema::Database database : schema::kAllDatabases) {
            if (!dbtool::DatabaseExists(place, database))
                continue;
            if (!parser.isSet("replace")) {
                throw std::runtime_error(dbtool::DatabaseTarget(place, database).toStdString() +
                                         " exists already (--replace replaces it)");
            }
            dbtool::DropDatabase(place, database);
        }
        // Without --demo the rows stay empty and each database gets its tables and procedures
        // only.
        std::vector<schema::SeedRow> rows;
        if (parser.isSet("demo")) {
            rows = schema::DemoRows(QDate::currentDate(),
                                    [](const QString& text) { return CodificaSenha(text); });
        }
        // A failure here leaves the databases set up before it in place, and only those were
        // printed.
        for (schema::Database database : schema::kAllDatabases) {
            dbtool::SetUpDatabase(place, database, rows);
            std::printf("%s\n", qPrintable(dbtool::DatabaseTarget(place, database)));
        }
        // Rows exist only with --demo, so the demo user's login is printed only then.
        if (!rows.empty()) {
            const schema::DemoUser& user = schema::DemoUsers().front();
            std::printf("Demo user: %s, password: %s\n", user.name, user.password);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "velkoran-dbtool: %s\n", failure.what());
        return 1;
    }
    return 0;
}
