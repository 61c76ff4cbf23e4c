#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <vector>

namespace velkoran {

// A read-committed transaction that waits on locks, on the attachment of an open Qt
// connection. Qt's driver starts its transactions with the engine's default (snapshot); the
// system's connections are read-committed, so statements that change data run here, through
// the client library, on the same attachment.
class FirebirdTransaction {
  public:
    // Starts the transaction; raises EDatabaseError with the engine's text.
    explicit FirebirdTransaction(const QSqlDatabase& database);
    ~FirebirdTransaction();
    FirebirdTransaction(const FirebirdTransaction&) = delete;
    FirebirdTransaction& operator=(const FirebirdTransaction&) = delete;

    // Runs one statement with "?" placeholders and the values bound in their order; gives the
    // rows it inserted, updated or deleted.
    int Execute(const QString& sql, const std::vector<QVariant>& values = {});
    void Commit();
    void Rollback();

  private:
    unsigned int database_ = 0;
    unsigned int transaction_ = 0;
};

}  // namespace velkoran
