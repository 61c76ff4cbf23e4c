// The least the program must do before its clerk sees the login panel, done plainly: the Qt
// application; the embedded engine set up as the program sets it up; the two databases the
// window reads before its panel attached, each on a thread of its own while the window is made,
// as the program attaches them; the window of the program's size with the same controls the
// clerk sees then (the login panel and the column of order buttons, built by the program's own
// builders, so with the same fonts); and the statements the window's show handler runs before
// the panel appears, in one transaction per database, committed.
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <future>
#include <initializer_list>

#include "framework/embedded_engine.h"
#include "ui/form1/login_panel.h"
#include "ui/form1/order_buttons.h"

namespace {

QSqlDatabase Attach(const char* name) {
    QSqlDatabase database =
        QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QLatin1String(name));
    database.setDatabaseName(QDir(QStringLiteral("data"))
                                 .absoluteFilePath(QLatin1String(name) + QStringLiteral(".fdb")));
    database.setUserName(QStringLiteral("sysdba"));
    database.setPassword(QStringLiteral("quillfern"));
    database.setConnectOptions(QStringLiteral("ISC_DPB_SQL_ROLE_NAME=RoleName"));
    return database;
}

// Runs the statements in one transaction and commits it; false, with the error written, when
// one fails.
bool Run(QSqlDatabase& database, std::initializer_list<QString> statements) {
    if (!database.transaction()) {
        std::fprintf(stderr, "%s\n", qPrintable(database.lastError().text()));
        return false;
    }
    for (const QString& statement : statements) {
        QSqlQuery query(database);
        if (!query.exec(statement)) {
            std::fprintf(stderr, "%s\n", qPrintable(query.lastError().text()));
            return false;
        }
        while (query.next()) {
        }
    }
    return database.commit();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    velkoran::PrepareEmbeddedEngine(QStringLiteral("data/firebird"));
    std::future<bool> central;
    std::future<bool> interface;
    for (auto [name, attached] :
         {std::pair{"dados", &central}, std::pair{"interfac", &interface}}) {
        // Qt hands a connection out only on the thread that made it: the attaching thread
        // takes a copy.
        *attached = std::async(std::launch::async,
                               [database = Attach(name)]() mutable { return database.open(); });
    }
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("login panel"));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    velkoran::buildOrderButtons(client);
    const velkoran::LoginPanel login = velkoran::buildLoginPanel(client);
    window.resize(808, 608);
    if (!central.get() || !interface.get()) {
        std::fprintf(stderr, "cannot attach\n");
        return 1;
    }
    QSqlDatabase interfaceDatabase = QSqlDatabase::database(QStringLiteral("interfac"), false);
    QSqlDatabase centralDatabase = QSqlDatabase::database(QStringLiteral("dados"), false);
    // The reads of the colour and defaults tables and of the sellers; on the demo databases
    // the defaults already hold today's dates, so the program writes nothing back.
    if (!Run(interfaceDatabase,
             {QStringLiteral("select COR01, COR02, COR03, COR04, COR05, COR06, COR07, COR08, "
                             "COR09, COR10, COR11, COR12, COR13, COR14, COR15 from CORES"),
              QStringLiteral("select RECEBIDOPOR, ENTREGUEPOR, DATAPEDIDO, DATAENTREGA, "
                             "HORAENTREGA, TIPOPEDIDO from PADRAO")}) ||
        !Run(centralDatabase, {QStringLiteral("select CODIGOVENDEDOR, VENDEDOR from TABVEND "
                                              "order by VENDEDOR")})) {
        return 1;
    }
    login.PainelLogin->show();
    login.EditNome->setFocus();
    window.show();
    return application.exec();
}
