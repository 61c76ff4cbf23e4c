/*
 * Wraps one named Qt Firebird connection configured from parameter lines, attaching lazily or on a
 * worker thread, and owning at most one transaction that statements and reads join. Sharing is a
 * nesting counter whose first use starts the transaction and whose last end commits it. Each
 * commit or rollback may close the attachment, at once or on the event loop's next idle pass.
 */
#include "framework/sql_connection.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <utility>

#include "framework/db_errors.h"
#include "framework/quiet_release.h"
#include "platform/end_signals.h"

namespace velkoran {

namespace {

QString& DataFolderSetting() {
    static QString folder;
    return folder;
}

// Qt keys connections by name, so a process-wide counter gives each one its own; the first gets
// suffix 1.
QString NextQtConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("velkoran_connection_%1").arg(++counter);
}

}  // namespace

TSQLConnection::TSQLConnection(const QString& name) : Name(name), qtName_(NextQtConnectionName()) {
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), qtName_);
}

// The timer goes first so no idle release fires during teardown; a pending background attach is
// awaited before the transaction and the database are let go.
TSQLConnection::~TSQLConnection() {
    idleRelease_.reset();
    AwaitBackgroundOpen();
    transaction_.reset();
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

// Matches the name plus '=' ignoring case and returns the rest of the first such line: 'database'
// on 'Database=x.fdb' gives 'x.fdb'.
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
            // Keeps the line's own spelling of the name; without a match a line is appended.
            line = line.left(prefix.size()) + value;
            return;
        }
    }
    Params << prefix + value;
}

FirebirdTarget TSQLConnection::Target() const {
    return MapDatabaseText(ParamValue(QStringLiteral("Database")), DataFolder());
}

// Read from Params on each call, so edited lines apply at the next attach; an empty role sets no
// connect options.
QSqlDatabase TSQLConnection::PreparedDatabase() const {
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
    return db;
}

void TSQLConnection::ConnectionMade() {
    // The database client takes the end signals over at its first attachment, on whichever
    // thread makes it.
    ReclaimEndSignals();
    if (AfterConnect) {
        AfterConnect(*this);
    }
}

void TSQLConnection::Open() {
    if (Connected()) {
        // A background attach finished, so ConnectionMade runs now, once, on the caller's thread.
        if (std::exchange(openedInBackground_, false)) {
            ConnectionMade();
        }
        return;
    }
    openedInBackground_ = false;
    QSqlDatabase db = PreparedDatabase();
    if (!db.open()) {
        throw EDatabaseError(db.lastError().text());
    }
    ConnectionMade();
}

void TSQLConnection::OpenInBackground() {
    if (Connected() || backgroundOpen_.valid()) {
        return;
    }
    // Qt hands a connection out only on the thread that made it: the attaching thread gets
    // it from here.
    backgroundOpen_ = std::async(std::launch::async, [db = PreparedDatabase()]() mutable {
        const bool opened = db.open();
        ReclaimEndSignals();
        return opened;
    });
}

void TSQLConnection::AwaitBackgroundOpen() const {
    if (backgroundOpen_.valid()) {
        // A future's get can be taken only once and leaves it invalid, so later calls skip this
        // and Connected reads the state from Qt.
        openedInBackground_ = backgroundOpen_.get();
    }
}

void TSQLConnection::Close() {
    AwaitBackgroundOpen();
    openedInBackground_ = false;
    // A closed connection runs no shared transaction; the sharing count stays.
    sharedRunning_ = false;
    transaction_.reset();
    ReleaseQuietly([this] { QSqlDatabase::database(qtName_, false).close(); });
}

bool TSQLConnection::Connected() const {
    AwaitBackgroundOpen();
    return QSqlDatabase::database(qtName_, false).isOpen();
}

QSqlDatabase TSQLConnection::Database() {
    Open();
    return QSqlDatabase::database(qtName_, false);
}

int TSQLConnection::Execute(const QString& sql, const TParams& params) {
    std::vector<QVariant> values;
    const QString positional = params.ToPositional(sql, values);
    return ExecuteValues(positional, values);
}

int TSQLConnection::ExecuteValues(const QString& sql, const std::vector<QVariant>& values) {
    // Inside a transaction, errors go straight to the caller, whose transaction it is to roll
    // back.
    if (JoinTransaction()) {
        return transaction_->Execute(sql, values);
    }
    // Otherwise one of its own: committed on success, rolled back quietly on failure so the
    // statement's error is the one rethrown.
    StartTransaction();
    int affected = 0;
    try {
        affected = transaction_->Execute(sql, values);
    } catch (...) {
        ReleaseQuietly([this] { Rollback(); });
        throw;
    }
    Commit();
    return affected;
}

FirebirdTransaction::TResult TSQLConnection::SelectInTransaction(const QString& sql,
                                                                 const TParams& params) {
    if (transaction_ == nullptr) {
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    }
    std::vector<QVariant> values;
    const QString positional = params.ToPositional(sql, values);
    return transaction_->Select(positional, values);
}

std::unique_ptr<FirebirdTransaction::Statement> TSQLConnection::PrepareInTransaction(
    const QString& sql) {
    if (transaction_ == nullptr) {
        throw EDatabaseError(QStringLiteral("No transaction is active"));
    }
    return transaction_->Prepare(sql);
}

void TSQLConnection::StartTransaction() {
    if (transaction_ != nullptr) {
        throw EDatabaseError(QStringLiteral("A transaction is already active"));
    }
    // Database() attaches first when needed, so starting a transaction is also what opens the
    // connection.
    transaction_ = std::make_unique<FirebirdTransaction>(Database());
}

void TSQLConnection::BeginSharedTransaction() {
    ++sharing_;
}

void TSQLConnection::EndSharedTransaction() {
    // An unmatched end is ignored and only the end reaching zero commits: after two begins, the
    // first end leaves 1 and returns, the second reaches 0 and commits.
    if (sharing_ == 0 || --sharing_ > 0) {
        return;
    }
    CommitSharedSoFar();
}

void TSQLConnection::CommitSharedSoFar() {
    // Only a transaction JoinTransaction started for sharing is committed here; one the caller
    // started stays open.
    if (sharedRunning_) {
        Commit();
    }
}

bool TSQLConnection::JoinTransaction() {
    // The shared transaction starts here, at the first use needing one.
    if (sharing_ > 0 && transaction_ == nullptr) {
        StartTransaction();
        sharedRunning_ = true;
    }
    return transaction_ != nullptr;
}

void TSQLConnection::Commit() {
    if (transaction_ == nullptr) {
        return;
    }
    sharedRunning_ = false;
    // Moved out before committing, so the connection counts as outside a transaction even if the
    // commit throws.
    const std::unique_ptr<FirebirdTransaction> transaction = std::move(transaction_);
    transaction->Commit();
    ReleaseAfterUse();
}

void TSQLConnection::Rollback() {
    if (transaction_ == nullptr) {
        return;
    }
    sharedRunning_ = false;
    const std::unique_ptr<FirebirdTransaction> transaction = std::move(transaction_);
    transaction->Rollback();
    ReleaseAfterUse();
}

void TSQLConnection::ReleaseAfterUse() {
    if (KeepConnection || transaction_ != nullptr) {
        return;
    }
    const QCoreApplication* application = QCoreApplication::instance();
    // Off the application's thread, or with no application object, the timer is not used and the
    // connection closes at once.
    if (application == nullptr || application->thread() != QThread::currentThread()) {
        ReleaseNow();
        return;
    }
    if (!idleRelease_) {
        idleRelease_ = std::make_unique<QTimer>();
        idleRelease_->setSingleShot(true);
        // One single-shot timer is reused; start(0) restarts it, so releases asked for in one pass
        // close the connection once.
        QObject::connect(idleRelease_.get(), &QTimer::timeout, [this] { ReleaseNow(); });
    }
    idleRelease_->start(0);
}

void TSQLConnection::ReleaseNow() {
    // Checked again when the timer fires, as a transaction may have started or KeepConnection been
    // set meanwhile.
    if (!KeepConnection && transaction_ == nullptr) {
        ReleaseQuietly([this] { QSqlDatabase::database(qtName_, false).close(); });
    }
}

}  // namespace velkoran
