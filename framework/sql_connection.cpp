#include "framework/sql_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <atomic>

#include "framework/db_errors.h"

namespace velkoran {

namespace {

QString& DataFolderSetting() {
    static QString folder;
    return folder;
}

QString NextQtConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("velkoran_connection_%1").arg(++counter);
}

}  // namespace

TSQLConnection::TSQLConnection(const QString& name) : Name(name), qtName_(NextQtConnectionName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), qtName_);
}

TSQLConnection::~TSQLConnection() {
    {
        QSqlDatabase db = QSqlDatabase::database(qtName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(qtName_);
}

QStringList TSQLConnection::InterbaseParams(const QString& database, const QString& serverCharSet) {
    return {QStringLiteral("DriverName=Interbase"),
            QStringLiteral("Database=") + database,
            QStringLiteral("RoleName=RoleName"),
            QStringLiteral("User_Name=sysdba"),
            QStringLiteral("Password=quillfern"),
            QStringLiteral("ServerCharSet=") + serverCharSet,
            QStringLiteral("SQLDialect=3"),
            QStringLiteral("BlobSize=-1"),
            QStringLiteral("CommitRetain=False"),
            QStringLiteral("WaitOnLocks=True"),
            QStringLiteral("Interbase TransIsolation=ReadCommited"),
            QStringLiteral("Trim Char=False")};
}

void TSQLConnection::SetDataFolder(const QString& folder) {
    DataFolderSetting() = folder;
}

QString TSQLConnection::DataFolder() {
    return DataFolderSetting();
}

QString TSQLConnection::ParamValue(const QString& name) const {
    const QString prefix = name + u'=';
    for (const QString& line : Params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            return line.mid(prefix.size());
        }
    }
    return {};
}

void TSQLConnection::SetParamValue(const QString& name, const QString& value) {
    const QString prefix = name + u'=';
    for (QString& line : Params) {
        if (line.startsWith(prefix, Qt::CaseInsensitive)) {
            line = line.left(prefix.size()) + value;
            return;
        }
    }
    Params << prefix + value;
}

FirebirdTarget TSQLConnection::Target() const {
    return MapDatabaseText(ParamValue(QStringLiteral("Database")), DataFolder());
}

void TSQLConnection::Open() {
    if (Connected()) {
        return;
    }
    const FirebirdTarget target = Target();
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    db.setHostName(target.host);
    db.setPort(target.port);
    db.setDatabaseName(target.database);
    db.setUserName(ParamValue(QStringLiteral("User_Name")));
    db.setPassword(ParamValue(QStringLiteral("Password")));
    const QString role = ParamValue(QStringLiteral("RoleName"));
    db.setConnectOptions(role.isEmpty() ? QString()
                                        : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + role);
    if (!db.open()) {
        throw EDatabaseError(db.lastError().text());
    }
}

void TSQLConnection::Close() {
    if (inTransaction_) {
        Rollback();
    }
    QSqlDatabase::database(qtName_, false).close();
}

bool TSQLConnection::Connected() const {
    return QSqlDatabase::database(qtName_, false).isOpen();
}

QSqlDatabase TSQLConnection::Database() {
    Open();
    return QSqlDatabase::database(qtName_, false);
}

// Outside a transaction the statement gets its own, committed here: the driver's implicit
// commit would drop a failure (a DDL statement fails only at commit).
int TSQLConnection::Execute(const QString& sql, const TParams& params) {
    const bool ownTransaction = !inTransaction_;
    if (ownTransaction) {
        StartTransaction();
    }
    int affected = 0;
    try {
        QSqlQuery query(Database());
        if (!query.prepare(sql)) {
            throw EDatabaseError(query.lastError().text());
        }
        params.BindTo(query);
        if (!query.exec()) {
            throw EDatabaseError(query.lastError().text());
        }
        affected = query.numRowsAffected();
    } catch (...) {
        if (ownTransaction) {
            Rollback();
        }
        throw;
    }
    if (ownTransaction) {
        Commit();
    }
    return affected;
}

void TSQLConnection::StartTransaction() {
    QSqlDatabase db = Database();
    if (!db.transaction()) {
        throw EDatabaseError(db.lastError().text());
    }
    inTransaction_ = true;
}

void TSQLConnection::Commit() {
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    inTransaction_ = false;
    if (!db.commit()) {
        throw EDatabaseError(db.lastError().text());
    }
    ReleaseAfterUse();
}

void TSQLConnection::Rollback() {
    QSqlDatabase db = QSqlDatabase::database(qtName_, false);
    inTransaction_ = false;
    db.rollback();
    ReleaseAfterUse();
}

void TSQLConnection::ReleaseAfterUse() {
    if (!KeepConnection && !inTransaction_) {
        QSqlDatabase::database(qtName_, false).close();
    }
}

}  // namespace velkoran
