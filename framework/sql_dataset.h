#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "framework/firebird_transaction.h"
#include "framework/params.h"
#include "framework/read_only_rows.h"

namespace velkoran {

class TSQLConnection;

// The SQL dataset of a triplet: the SELECT text with its bound parameters and one typed field
// per column (designed fields keep their flags, such as pfInKey on key columns). Open reads
// every row of the result; the provider takes them from here. It also serves handlers as an
// ad-hoc query (First, Next, Eof, FieldByName). While the connection has a transaction the
// rows are read inside it, so they include its uncommitted changes.
class TSQLDataSet : public TReadOnlyRowsDataSet {
  public:
    explicit TSQLDataSet(TSQLConnection* connection = nullptr, const QString& name = {});

    TSQLConnection* SQLConnection;
    // Setting it closes the dataset and forgets the parameters of the previous text.
    void SetCommandText(const QString& text);
    QString CommandText() const { return commandText_; }
    TParams Params;

    void Open();

    QVariant FieldValue(int index) const override;

    // Hands the rows over (the dataset is left without them).
    std::vector<TRow> TakeRows() { return TakeAllRows(); }

  private:
    std::vector<TRow> ReadInOwnTransaction();
    std::vector<TRow> ReadInTransaction();

    // Binds the read rows to the fields, in the fields' order.
    std::vector<TRow> Bound(FirebirdTransaction::TResult result);

    QString commandText_;
};

// The free query of a module, for ad-hoc SELECTs and, through ExecSQL, other statements.
class TSQLQuery : public TSQLDataSet {
  public:
    using TSQLDataSet::TSQLDataSet;
    void SetSQL(const QString& text) { SetCommandText(text); }
    // Runs a statement that returns no rows; gives the rows it affected.
    int ExecSQL();
};

}  // namespace velkoran
