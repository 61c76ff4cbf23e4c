#pragma once

#include "framework/read_only_rows.h"

#include <vector>

namespace velkoran {

// A read-only query on a legacy Paradox table reached through an alias that names a folder:
// the whole table ("SELECT * FROM <table> ORDER BY <column>"), read with pxlib. Designed
// fields must be columns of the table; without them every column becomes a field.
class TParadoxQuery : public TReadOnlyRowsDataSet {
  public:
    explicit TParadoxQuery(const QString& name = {});

    QString DatabaseName;  // the alias
    QString TableName;     // the file in the alias's folder, found whatever its case
    QString OrderBy;       // the column the rows come in order of

    void Open();

    QVariant FieldValue(int index) const override;

  private:
    std::vector<int> columns_;  // per field, its column in the rows
};

// The folder an alias names; an alias never set names the folder of the embedded databases.
void SetAliasFolder(const QString& alias, const QString& folder);
QString AliasFolder(const QString& alias);

}  // namespace velkoran
