/*
 * Runs named-parameter statements through a cache of statements prepared in the connection's
 * transaction, keyed by their positional text, so a repeated statement is prepared only on its
 * first use.
 */
#include "framework/prepared_statements.h"

#include <vector>

#include "framework/sql_connection.h"

namespace velkoran {

FirebirdTransaction::Statement& TPreparedStatements::Prepared(const QString& sql) {
    auto found = statements_.find(sql);
    if (found == statements_.end())
        found = statements_.emplace(sql, connection_.PrepareInTransaction(sql)).first;
    return *found->second;
}

int TPreparedStatements::Execute(const QString& sql, const TParams& params) {
    std::vector<QVariant> values;
    const QString positional = params.ToPositional(sql, values);
    // The key is the rewritten text, so ':A' and ':B' in otherwise equal statements share one
    // prepared statement.
    return Prepared(positional).Execute(values);
}

QVariant TPreparedStatements::Value(const QString& sql, const TParams& params) {
    std::vector<QVariant> values;
    const QString positional = params.ToPositional(sql, values);
    const FirebirdTransaction::TResult result = Prepared(positional).Select(values);
    return result.Rows.empty() ? QVariant() : result.Rows.front().at(0);
}

}  // namespace velkoran
