/*
 * Starts the embedded database engine early on a background thread. The thread attaches each
 * embedded database of the given connections through Qt's Firebird driver. It then holds those
 * attachments open until Release is called, and closes and removes them on the same thread.
 */
#include "app/startup/engine_warm_up.h"

#include <QSqlDatabase>
#include <QString>

#include "framework/sql_connection.h"
#include "platform/end_signals.h"

namespace velkoran {

namespace {

struct Attachment {
    QString file;
    QString user;
    QString password;
};

// Attached through Qt's driver, as the connections attach: the same client, engine and
// character-set module are loaded.
void Attach(const QString& name, const Attachment& attachment) {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    database.setDatabaseName(attachment.file);
    database.setUserName(attachment.user);
    database.setPassword(attachment.password);
    database.open();
}

}  // namespace

EngineWarmUp::EngineWarmUp(const std::vector<const TSQLConnection*>& connections) {
    std::vector<Attachment> attachments;
    for (const TSQLConnection* connection : connections) {
        const FirebirdTarget target = connection->Target();
        // Only embedded targets are collected. With none, no thread starts, and the destructor
        // finds nothing to join.
        if (target.embedded) {
            attachments.push_back({target.database,
                                   connection->ParamValue(QStringLiteral("User_Name")),
                                   connection->ParamValue(QStringLiteral("Password"))});
        }
    }
    if (attachments.empty()) {
        return;
    }
    // The lambda captures attachments by value, so the thread keeps its own copy after the
    // constructor's vector is gone.
    thread_ = std::thread([this, attachments] {
        QStringList names;
        for (const Attachment& attachment : attachments) {
            // Each name is built from the count taken before it is appended, which gives
            // EngineWarmUp0, EngineWarmUp1 and so on, one per attachment.
            names << QStringLiteral("EngineWarmUp%1").arg(names.size());
            Attach(names.last(), attachment);
        }
        // The client took the end signals over at its first attachment.
        ReclaimEndSignals();
        {
            std::unique_lock lock(mutex_);
            // The predicate keeps the wait correct both when Release ran before the wait began and
            // when the thread wakes spuriously.
            released_.wait(lock, [this] { return release_; });
        }
        for (const QString& name : names) {
            // The second argument, false, fetches the connection without opening it again, and it
            // is closed before it is removed.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    });
}

EngineWarmUp::~EngineWarmUp() {
    // Release comes before the join because the thread waits for it; without it the join would
    // never return.
    Release();
    if (thread_.joinable()) {
        thread_.join();
    }
}

void EngineWarmUp::Release() {
    {
        std::lock_guard lock(mutex_);
        release_ = true;
    }
    released_.notify_one();
}

}  // namespace velkoran
