/*
 * Reads fields named in code as text; CurrentText gives empty text rather than raising when the
 * dataset is closed or empty.
 */
#include "framework/columns.h"

#include "framework/client_dataset.h"

namespace velkoran {

TField& Column(const TDataSet& dataSet, const char* name) {
    return dataSet.FieldByName(QLatin1String(name));
}

QString Text(const TDataSet& dataSet, const char* name) {
    return Column(dataSet, name).AsString();
}

QString CurrentText(const TClientDataSet& dataSet, const char* name) {
    if (!dataSet.Active() || dataSet.IsEmpty())
        return {};
    return Text(dataSet, name);
}

}  // namespace velkoran
