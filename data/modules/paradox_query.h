#pragma once

#include "framework/dataset.h"

#include <vector>

namespace velkoran {

// A read-only query on a legacy Paradox table reached through an alias that names a folder:
// the whole table ("SELECT * FROM <table> ORDER BY <column>"), read with pxlib. Designed
// fields must be columns of the table; without them every column becomes a field.
class TParadoxQuery : public TDataSet {
  public:
    explicit TParadoxQuery(const QString& name = {});

    QString DatabaseName;  // the alias
    QString TableName;     // the file in the alias's folder, found whatever its case
    QString OrderBy;       // the column the rows come in order of

    void Open();
    void Close();
    bool Active() const override { return active_; }

    void First() { cursor_ = 0; }
    void Next();
    bool Eof() const { return cursor_ >= rows_.size(); }
    int RecordCount() const { return static_cast<int>(rows_.size()); }

    QVariant FieldValue(int index) const override;
    // Raises EDatabaseError: the table is only read.
    void SetFieldValue(int index, const QVariant& value) override;

  private:
    std::vector<std::vector<QVariant>> rows_;
    std::vector<int> columns_;  // per field, its column in rows_
    size_t cursor_ = 0;
    bool active_ = false;
};

// The folder an alias names; an alias never set names the folder of the embedded databases.
void SetAliasFolder(const QString& alias, const QString& folder);
QString AliasFolder(const QString& alias);

}  // namespace velkoran
