#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "framework/field.h"

namespace velkoran {

// A read-committed transaction that waits on locks for a few seconds, on the attachment of an open
// Qt connection. Qt's driver starts its transactions with the engine's default (snapshot); the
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
    // Runs a SELECT in this transaction, so it sees what the transaction changed.
    struct TResult {
        std::vector<TFieldDef> Columns;
        std::vector<TRow> Rows;
    };
    TResult Select(const QString& sql, const std::vector<QVariant>& values = {});

    // A statement prepared once, for running many times in this transaction with new values:
    // a caller repeating a statement per row saves the engine parsing it again. It must not
    // outlive the transaction.
    class Statement;
    std::unique_ptr<Statement> Prepare(const QString& sql);

    void Commit();
    void Rollback();

  private:
    // A blob's bytes (text blobs in UTF-8), as Qt's driver gives them.
    QByteArray ReadBlob(const char* id);

    unsigned int database_ = 0;
    unsigned int transaction_ = 0;
};

class FirebirdTransaction::Statement {
  public:
    Statement(FirebirdTransaction& owner, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs the statement with "?" placeholders bound to the values in their order; gives the
    // rows it inserted, updated or deleted.
    int Execute(const std::vector<QVariant>& values);
    // Runs the SELECT and gives its rows.
    TResult Select(const std::vector<QVariant>& values);

  private:
    void Free() noexcept;
    void Run(const std::vector<QVariant>& values);

    FirebirdTransaction& owner_;
    unsigned int statement_ = 0;
    struct Buffers;
    std::unique_ptr<Buffers> buffers_;
};

}  // namespace velkoran
