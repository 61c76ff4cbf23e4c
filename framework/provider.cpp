/*
 * Reads a SQL dataset's rows into a packet and writes client-side changes back as generated
 * INSERT, UPDATE and DELETE statements on the table named after FROM in the dataset's text. Rows
 * are located by key columns, taken from the field flags or, when none is flagged, from the
 * table's primary key in the system tables; without a key every comparable column is matched and
 * at most one row is touched. ApplyUpdates wraps the batch in a transaction or savepoint, gives
 * each change its own savepoint, and undoes everything once failures exceed the allowed count.
 */
#include "framework/provider.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

#include "framework/db_errors.h"
#include "framework/sql_connection.h"

namespace velkoran {

namespace {

// Two nulls are equal and a null never equals a value; otherwise QVariant equality decides.
bool SameValue(const QVariant& a, const QVariant& b) {
    if (IsNullValue(a) || IsNullValue(b)) {
        return IsNullValue(a) && IsNullValue(b);
    }
    return a == b;
}

// Memo and blob columns are never compared in a condition.
bool Comparable(const TFieldDef& field) {
    return field.DataType != TFieldType::ftMemo && field.DataType != TFieldType::ftBlob;
}

// The condition that a column still holds a value as read. A scaled number is read as the
// double nearest to it, and the engine, turning that double back into the column's scale,
// may land one unit off (above 2^52 units, adding its half for the rounding makes a tie):
// the row would not be found. The column is compared as the double it was read as.
QString EqualsValue(const TFieldDef& field) {
    // For a float field PRICE this gives 'CAST(PRICE AS DOUBLE PRECISION) = ?'; any other type
    // gives 'PRICE = ?'.
    return field.DataType == TFieldType::ftFloat
               ? QStringLiteral("CAST(") + field.Name + QStringLiteral(" AS DOUBLE PRECISION) = ?")
               : field.Name + QStringLiteral(" = ?");
}

// Statement text with the values for its '?' marks, in order.
struct Statement {
    QString Sql;
    std::vector<QVariant> Values;
};

// The WHERE clause that finds the original row: by the key columns, or by every comparable
// column when the table has no key. Never empty.
QString WhereClause(const std::vector<TFieldDef>& fields, const TRow& old, Statement& statement,
                    bool& keyless) {
    // keyless stays true only when no field carries pfInKey; the caller then limits the statement
    // to one row.
    keyless = true;
    for (const TFieldDef& field : fields) {
        keyless = keyless && (field.ProviderFlags & pfInKey) == 0;
    }
    QStringList conditions;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& field = fields[i];
        const bool used = keyless ? (field.ProviderFlags & pfInWhere) != 0 && Comparable(field)
                                  : (field.ProviderFlags & pfInKey) != 0;
        if (!used) {
            continue;
        }
        // A null old value needs IS NULL, since '= ?' with null never matches; it binds no value,
        // so marks and values stay aligned.
        if (IsNullValue(old[i])) {
            conditions << field.Name + QStringLiteral(" IS NULL");
        } else {
            conditions << EqualsValue(field);
            statement.Values.push_back(old[i]);
        }
    }
    // Only reachable without a key, when no comparable field carries pfInWhere.
    if (conditions.isEmpty()) {
        throw EReconcileError(QStringLiteral("Unable to find record. No key specified"));
    }
    return QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

// A modification whose updatable fields all keep their values.
bool ChangesNothing(const std::vector<TFieldDef>& fields, const TUpdateRequest& change) {
    // Inserts and deletes always write.
    if (change.Kind != TUpdateKind::ukModify) {
        return false;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        // Fields without pfInUpdate are ignored, so a change only to a non-updatable column still
        // counts as no change.
        if ((fields[i].ProviderFlags & pfInUpdate) != 0 &&
            !SameValue(change.OldValues[i], change.NewValues[i])) {
            return false;
        }
    }
    return true;
}

// The changed fields' values as read, which the row must still hold.
QString ChangedValuesCondition(const std::vector<TFieldDef>& fields, const TUpdateRequest& change,
                               Statement& statement) {
    QString conditions;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TFieldDef& field = fields[i];
        // Skipped: fields not written, key fields (already in the WHERE), memo and blob fields,
        // and unchanged fields.
        if ((field.ProviderFlags & pfInUpdate) == 0 || (field.ProviderFlags & pfInKey) != 0 ||
            !Comparable(field) || SameValue(change.OldValues[i], change.NewValues[i]))
            continue;
        if (IsNullValue(change.OldValues[i])) {
            conditions += QStringLiteral(" AND ") + field.Name + QStringLiteral(" IS NULL");
        } else {
            conditions += QStringLiteral(" AND ") + EqualsValue(field);
            // These values follow the WHERE clause's, matching the order of the conditions in the
            // text.
            statement.Values.push_back(change.OldValues[i]);
        }
    }
    return conditions;
}

Statement BuildStatement(const QString& table, const std::vector<TFieldDef>& fields,
                         const TUpdateRequest& change, bool whereChanged) {
    Statement statement;
    bool keyless = false;
    if (change.Kind == TUpdateKind::ukInsert) {
        QStringList columns;
        QStringList marks;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Null new values are left out so the column defaults apply; with no column left the
            // statement becomes INSERT ... DEFAULT VALUES.
            if ((fields[i].ProviderFlags & pfInUpdate) != 0 && !IsNullValue(change.NewValues[i])) {
                columns << fields[i].Name;
                marks << QStringLiteral("?");
                statement.Values.push_back(change.NewValues[i]);
            }
        }
        statement.Sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(QStringLiteral(", ")),
                                       marks.join(QStringLiteral(", ")));
        return statement;
    }
    if (change.Kind == TUpdateKind::ukDelete) {
        statement.Sql = QStringLiteral("DELETE FROM ") + table +
                        WhereClause(fields, change.OldValues, statement, keyless);
    } else {
        QStringList assignments;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Example: NOME changed from 'A' to 'B' with key NPEDIDO 7 gives 'UPDATE T SET NOME =
            // ? WHERE NPEDIDO = ?' with values 'B', 7; with WhereChanged, ' AND NOME = ?' and 'A'
            // follow.
            if ((fields[i].ProviderFlags & pfInUpdate) != 0 &&
                !SameValue(change.OldValues[i], change.NewValues[i])) {
                assignments << fields[i].Name + QStringLiteral(" = ?");
                statement.Values.push_back(change.NewValues[i]);
            }
        }
        // No changed updatable field means no statement; the empty text tells ApplyOne to skip the
        // change.
        if (assignments.isEmpty()) {
            return {};
        }
        statement.Sql = QStringLiteral("UPDATE %1 SET %2").arg(table, assignments.join(", ")) +
                        WhereClause(fields, change.OldValues, statement, keyless);
        // Only keyed tables get the changed-value check; a keyless WHERE already compares the
        // comparable pfInWhere columns.
        if (whereChanged && !keyless)
            statement.Sql += ChangedValuesCondition(fields, change, statement);
    }
    // A keyless match may find duplicate rows; ROWS 1 limits the UPDATE or DELETE to one of them.
    if (keyless) {
        statement.Sql += QStringLiteral(" ROWS 1");
    }
    return statement;
}

}  // namespace

TDataSetProvider::TDataSetProvider(TSQLDataSet* dataSet, const QString& name)
    : Name(name), DataSet(dataSet) {}

QString TDataSetProvider::UpdateTableName() const {
    // Captures the first name after FROM, quoted or plain, and a quoted name keeps its quotes;
    // with a join or subquery the first FROM in the text wins.
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+(\"[^\"]+\"|[\\w$]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(DataSet->CommandText());
    return match.hasMatch() ? match.captured(1) : QString();
}

std::vector<TSortField> TDataSetProvider::OrderByFields() const {
    // The lazy capture stops before a trailing ROWS or FOR UPDATE clause. Example: 'order by
    // p.NOME desc, 2' gives NOME descending and '2' ascending.
    static const QRegularExpression orderBy(
        QStringLiteral("\\border\\s+by\\s+(.*?)(\\s+rows\\s.*|\\s+for\\s+update.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    std::vector<TSortField> fields;
    const QRegularExpressionMatch match = orderBy.match(DataSet->CommandText().trimmed());
    if (!match.hasMatch()) {
        return fields;
    }
    for (const QString& item : match.captured(1).split(u',', Qt::SkipEmptyParts)) {
        const QStringList words = item.simplified().split(u' ');
        QString name = words.first();
        // Drops a table alias and quotes: 'p."Nome"' becomes 'Nome'.
        name = name.mid(name.lastIndexOf(u'.') + 1).remove(u'"');
        fields.push_back({name, words.size() > 1 && words.at(1).compare(QStringLiteral("DESC"),
                                                                        Qt::CaseInsensitive) == 0});
    }
    return fields;
}

// Fields made from a result carry no flags; they take the table's primary key.
void TDataSetProvider::MarkKeyColumns(std::vector<TFieldDef>& fields) {
    // Upper-cased to match the names stored in the system tables; the key list is kept for
    // keyTable_ and read again only when the table differs.
    const QString table = UpdateTableName().toUpper();
    if (table != keyTable_) {
        keyColumns_.clear();
        const QString select = QStringLiteral(
            "SELECT TRIM(s.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS c "
            "JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = c.RDB$INDEX_NAME "
            "WHERE c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND c.RDB$RELATION_NAME = ?");
        TSQLConnection& connection = *DataSet->SQLConnection;
        // A table whose key cannot be read gets no key columns and is asked again next time.
        if (connection.JoinTransaction()) {
            std::unique_ptr<FirebirdTransaction::Statement> query;
            try {
                query = connection.PrepareInTransaction(select);
                for (const TRow& row : query->Select({table}).Rows) {
                    keyColumns_ << row.at(0).toString();
                }
                keyTable_ = table;
            } catch (const EDatabaseError&) {
                keyColumns_.clear();
            }
        } else {
            QSqlQuery query(connection.Database());
            query.prepare(select);
            query.addBindValue(table);
            if (query.exec()) {
                while (query.next()) {
                    keyColumns_ << query.value(0).toString();
                }
                keyTable_ = table;
            }
        }
    }
    // Names compare case-insensitively; fields outside the primary key keep their flags.
    for (TFieldDef& field : fields) {
        if (keyColumns_.contains(field.Name, Qt::CaseInsensitive)) {
            field.ProviderFlags |= pfInKey;
        }
    }
}

TDataSetProvider::TPacket TDataSetProvider::GetRecords(const QString& commandText) {
    if (DataSet == nullptr) {
        throw EDatabaseError(Name + QStringLiteral(": Missing DataSet property"));
    }
    // An empty or equal text reuses the dataset's own; a different one needs poAllowCommandText.
    if (!commandText.isEmpty() && commandText != DataSet->CommandText()) {
        if ((Options & poAllowCommandText) == 0) {
            throw EDatabaseError(Name + QStringLiteral(": CommandText changes are not allowed"));
        }
        DataSet->SetCommandText(commandText);
    }
    // Closing first makes Open run the query again even when the dataset was already open.
    DataSet->Close();
    DataSet->Open();
    TPacket packet{DataSet->FieldDefs(), DataSet->TakeRows()};
    DataSet->Close();
    bool keyed = false;
    for (const TFieldDef& field : packet.Fields) {
        keyed = keyed || (field.ProviderFlags & pfInKey) != 0;
    }
    // The primary key is looked up only when the dataset flagged no key column, and then
    // ReleaseAfterUse is called on the connection.
    if (!keyed) {
        MarkKeyColumns(packet.Fields);
        DataSet->SQLConnection->ReleaseAfterUse();
    }
    return packet;
}

void TDataSetProvider::ApplyOne(const std::vector<TFieldDef>& fields,
                                const TUpdateRequest& change) const {
    const Statement statement = BuildStatement(UpdateTableName(), fields, change, WhereChanged);
    if (statement.Sql.isEmpty()) {
        return;
    }
    const int affected = DataSet->SQLConnection->ExecuteValues(statement.Sql, statement.Values);
    // Zero rows means no row matched the old values; more than one means the WHERE did not single
    // out a row.
    if (affected == 0) {
        throw EReconcileError(QStringLiteral("Record not found or changed by another user"));
    }
    if (affected > 1) {
        throw EReconcileError(QStringLiteral("Update affected more than one record."));
    }
}

TApplyResult TDataSetProvider::ApplyUpdates(const std::vector<TFieldDef>& fields,
                                            const std::vector<TUpdateRequest>& changes,
                                            int maxErrors) {
    TApplyResult result;
    // Records posted without a changed value write nothing, and need no transaction.
    if (std::all_of(changes.begin(), changes.end(),
                    [&](const TUpdateRequest& change) { return ChangesNothing(fields, change); })) {
        return result;
    }
    TSQLConnection& connection = *DataSet->SQLConnection;
    // Inside a transaction of the caller the batch is undone to its savepoint and the caller
    // commits; otherwise the batch has its own transaction.
    const bool own = !connection.JoinTransaction();
    // Undoes the whole batch: a rollback of its own transaction, or a return to the batch
    // savepoint inside the caller's.
    const auto undoBatch = [&] {
        if (own) {
            connection.Rollback();
        } else {
            connection.ExecuteValues(QStringLiteral("ROLLBACK TO SAVEPOINT VELKORAN_BATCH"), {});
        }
    };
    if (own) {
        connection.StartTransaction();
    } else {
        connection.ExecuteValues(QStringLiteral("SAVEPOINT VELKORAN_BATCH"), {});
    }
    try {
        // Each change gets its own savepoint, so a failed change is undone alone and the loop goes
        // on. Example: maxErrors 0 stops after the first failure, maxErrors 2 at the third, and -1
        // never stops.
        for (size_t i = 0; i < changes.size() && !result.RolledBack; ++i) {
            connection.ExecuteValues(QStringLiteral("SAVEPOINT VELKORAN_CHANGE"), {});
            try {
                ApplyOne(fields, changes[i]);
            } catch (const EDatabaseError& error) {
                connection.ExecuteValues(QStringLiteral("ROLLBACK TO SAVEPOINT VELKORAN_CHANGE"),
                                         {});
                result.Failures.push_back({i, error.Message()});
                result.RolledBack =
                    maxErrors != -1 && static_cast<int>(result.Failures.size()) > maxErrors;
            }
        }
    } catch (...) {
        // Any exception not handled per change undoes the batch and is raised again.
        undoBatch();
        throw;
    }
    // Failures within the limit still commit an own transaction, keeping the successful changes;
    // the failures are reported in the result.
    if (result.RolledBack) {
        undoBatch();
    } else if (own) {
        connection.Commit();
    }
    return result;
}

}  // namespace velkoran
