#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>

#include "framework/firebird_transaction.h"
#include "framework/params.h"

namespace velkoran {

class TSQLConnection;

// The statements a caller repeats inside one transaction of a connection (one per row of a
// loop), each prepared on its first run and only run again with new parameters (":NAME")
// after. It must not outlive the transaction.
class TPreparedStatements {
  public:
    explicit TPreparedStatements(TSQLConnection& connection) : connection_(connection) {}

    // Gives the rows the statement inserted, updated or deleted.
    int Execute(const QString& sql, const TParams& params = {});
    // The first column of the first row a SELECT gives, NULL when it gives no row.
    QVariant Value(const QString& sql, const TParams& params = {});

  private:
    FirebirdTransaction::Statement& Prepared(const QString& sql);

    TSQLConnection& connection_;
    std::map<QString, std::unique_ptr<FirebirdTransaction::Statement>> statements_;
};

}  // namespace velkoran
