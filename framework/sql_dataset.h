#pragma once

#include <QString>
#include <QVariant>
#include <vector>

#include "framework/dataset.h"
#include "framework/params.h"

namespace velkoran {

class TSQLConnection;

using TRow = std::vector<QVariant>;

// The SQL dataset of a triplet: the SELECT text with its bound parameters and one typed field
// per column (designed fields keep their flags, such as pfInKey on key columns). Open reads
// every row of the result; the provider takes them from here. It also serves handlers as an
// ad-hoc query (First, Next, Eof, FieldByName). Reads run in a transaction of their own, so
// they do not see what a transaction begun with StartTransaction has not committed yet.
class TSQLDataSet : public TDataSet {
  public:
    explicit TSQLDataSet(TSQLConnection* connection = nullptr, const QString& name = {});

    TSQLConnection* SQLConnection;
    // Setting it closes the dataset and forgets the parameters of the previous text.
    void SetCommandText(const QString& text);
    QString CommandText() const { return commandText_; }
    TParams Params;

    void Open();
    void Close();
    bool Active() const override { return active_; }

    void First() { cursor_ = 0; }
    void Next();
    bool Eof() const { return cursor_ >= rows_.size(); }
    int RecordCount() const { return static_cast<int>(rows_.size()); }

    QVariant FieldValue(int index) const override;
    void SetFieldValue(int index, const QVariant& value) override;

    // Hands the rows over (the dataset is left without them).
    std::vector<TRow> TakeRows();

  private:
    QString commandText_;
    std::vector<TRow> rows_;
    size_t cursor_ = 0;
    bool active_ = false;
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
