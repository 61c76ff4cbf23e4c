#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "framework/field.h"
#include "framework/sql_dataset.h"

namespace velkoran {

enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum TProviderOption { poAllowCommandText = 1 };

// One change of a client dataset, as the provider writes it back.
struct TUpdateRequest {
    TUpdateKind Kind = TUpdateKind::ukModify;
    TRow OldValues;  // as read from the server (empty for an insert)
    TRow NewValues;  // as posted (empty for a delete)
};

// One column of a SELECT's ORDER BY: a name or a 1-based position.
struct TSortField {
    QString Name;
    bool Descending = false;
};

struct TUpdateFailure {
    size_t Index;  // into the requests
    QString Message;
};

struct TApplyResult {
    std::vector<TUpdateFailure> Failures;
    bool RolledBack = false;  // nothing of the batch was kept
};

// The provider of a triplet: hands the SQL dataset's rows to the client dataset and writes the
// client's changes back to the dataset's table (the first table after FROM).
//
// Changes are located by the key columns only (the framework's upWhereKeyOnly mode: fields with
// pfInKey; a NULL key value is compared with IS NULL). A table without key columns is located by
// every original value and changed with ROWS 1. Every statement must touch exactly one row;
// anything else is a failure and its effect is undone. All values are bound as parameters.
//
// The whole batch runs in one read-committed transaction (or in the connection's transaction
// when one is active, which the caller then commits). maxErrors 0 stops at the first failure
// and keeps nothing; -1 applies every change and keeps the good ones; n stops after n failures.
class TDataSetProvider {
  public:
    explicit TDataSetProvider(TSQLDataSet* dataSet = nullptr, const QString& name = {});

    QString Name;
    TSQLDataSet* DataSet;
    int Options = 0;  // poAllowCommandText lets the client send its own SELECT
    // Also locate a modified row by the values its changed fields had when read (the
    // framework's upWhereChanged mode): a row another program changed meanwhile is then not
    // found, and the change fails instead of writing over the other one.
    bool WhereChanged = false;

    struct TPacket {
        std::vector<TFieldDef> Fields;
        std::vector<TRow> Rows;
    };
    // Reads the rows; commandText, when not empty, replaces the dataset's SELECT (only with
    // poAllowCommandText; otherwise EDatabaseError).
    TPacket GetRecords(const QString& commandText = {});

    TApplyResult ApplyUpdates(const std::vector<TFieldDef>& fields,
                              const std::vector<TUpdateRequest>& changes, int maxErrors);

    // The table the changes go to.
    QString UpdateTableName() const;
    // The columns the dataset's SELECT sorts by, the order its rows arrive in.
    std::vector<TSortField> OrderByFields() const;

  private:
    void MarkKeyColumns(std::vector<TFieldDef>& fields);
    void ApplyOne(const std::vector<TFieldDef>& fields, const TUpdateRequest& change) const;

    // The primary key of the update table, read once per table.
    QString keyTable_;
    QStringList keyColumns_;
};

}  // namespace velkoran
