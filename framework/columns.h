#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;
class TDataSet;
class TField;

// The field of a column the code names ("ESTACAO"); a name the dataset lacks raises the
// dataset's "Field not found" error.
TField& Column(const TDataSet& dataSet, const char* name);

// That field's value as text.
QString Text(const TDataSet& dataSet, const char* name);

// The text of the column in the current record; empty when the dataset is closed or has no
// record, where reading it would raise.
QString CurrentText(const TClientDataSet& dataSet, const char* name);

}  // namespace velkoran
