/*
 * Turns catalog readings into designed datasets. The reading for a module and dataset name yields
 * the SELECT text and an ordered field list. That list becomes field definitions for the SQL
 * dataset and, for a triplet, the same definitions plus screen formats on the client dataset.
 * ApplyOn hangs one apply-and-refresh callable on chosen events of a client dataset.
 * ApplyAndRefreshTellingErrors runs that callable once and shows any Exception instead of passing
 * it on.
 */
#include "data/modules/triplet.h"

#include "data/schema/catalog.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

TFieldType FieldType(schema::ColumnType type) {
    switch (type) {
        case schema::ColumnType::Text:
            return TFieldType::ftString;
        case schema::ColumnType::Integer:
            return TFieldType::ftInteger;
        case schema::ColumnType::SmallInt:
            return TFieldType::ftSmallint;
        case schema::ColumnType::Decimal:
        // Both become ftFloat; the scale is read only by SetDisplayFormat.
        case schema::ColumnType::Double:
            return TFieldType::ftFloat;
        case schema::ColumnType::Date:
            return TFieldType::ftDate;
        case schema::ColumnType::Time:
            return TFieldType::ftTime;
        case schema::ColumnType::Timestamp:
            return TFieldType::ftDateTime;
        case schema::ColumnType::Memo:
            return TFieldType::ftMemo;
        case schema::ColumnType::Blob:
            return TFieldType::ftBlob;
    }
    // Reached only for a value outside the listed cases.
    return TFieldType::ftString;
}

std::vector<TFieldDef> FieldDefs(const std::vector<schema::Field>& fields) {
    std::vector<TFieldDef> defs;
    defs.reserve(fields.size());
    for (const schema::Field& field : fields) {
        TFieldDef def;
        def.Name = QLatin1String(field.column.name);
        def.DataType = FieldType(field.column.type);
        // Only text columns carry a size; every other type gets 0.
        def.Size = field.column.type == schema::ColumnType::Text ? field.column.size : 0;
        if (field.inKey)
            def.ProviderFlags |= pfInKey;
        def.Required = field.column.required;
        // Pushed in the order of fields, so defs[i] describes fields[i].
        defs.push_back(def);
    }
    return defs;
}

// Dates "dd/mm/yy", times "hh:nn" (the delivery hour of ENTREGAR "hh/nn"), money "0.00".
void SetDisplayFormat(TField& field, const schema::Column& column, const char* table) {
    switch (column.type) {
        case schema::ColumnType::Date:
            field.DisplayFormat = QStringLiteral("dd/mm/yy");
            field.EditMask = QStringLiteral("!99/99/00;1;_");
            break;
        case schema::ColumnType::Time:
            // Only ENTREGAR times get an edit mask.
            if (QLatin1String(table) == QLatin1String("ENTREGAR")) {
                field.DisplayFormat = QStringLiteral("hh/nn");
                field.EditMask = QStringLiteral("!90:00;1;_");
            } else {
                field.DisplayFormat = QStringLiteral("hh:nn");
            }
            break;
        case schema::ColumnType::Decimal:
            // Other scales keep the field's default format.
            if (column.scale == 2)
                field.DisplayFormat = QStringLiteral("0.00");
            break;
        default:
            break;
    }
}

// The catalog's reading of a dataset is worked out once per dataset: a module designs dozens.
void DesignSqlDataSet(const schema::Reading& reading, const std::vector<TFieldDef>& defs,
                      TSQLDataSet& dataSet) {
    dataSet.SetCommandText(schema::DesignedText(reading));
    for (const TFieldDef& def : defs)
        dataSet.AddField(def);
}

}  // namespace

void DesignSqlDataSet(const char* module, TSQLDataSet& dataSet) {
    const schema::Reading& reading = schema::ReadingOf(QLatin1String(module), dataSet.Name);
    // No client dataset is involved here, so no display formats are set.
    DesignSqlDataSet(reading, FieldDefs(schema::FieldsOf(reading)), dataSet);
}

void DesignTriplet(const char* module, const Triplet& triplet) {
    const schema::Reading& reading = schema::ReadingOf(QLatin1String(module), triplet.sql->Name);
    const std::vector<schema::Field> fields = schema::FieldsOf(reading);
    const std::vector<TFieldDef> defs = FieldDefs(fields);
    DesignSqlDataSet(reading, defs, *triplet.sql);
    // Relies on defs and fields sharing one order: index 3 of one is index 3 of the other.
    for (size_t i = 0; i < defs.size(); ++i)
        SetDisplayFormat(triplet.client->AddField(defs[i]), fields[i].column, reading.table);
}

void ApplyAndRefreshTellingErrors(TClientDataSet& dataSet, int maxErrors) {
    try {
        // Catches only Exception; anything else still leaves the call.
        ApplyAndRefresh(maxErrors)(dataSet);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
    }
}

void ApplyOn(TClientDataSet& dataSet, int maxErrors, unsigned events) {
    const TClientDataSet::TNotifyEvent apply = ApplyAndRefresh(maxErrors);
    // Each bit set replaces that handler, and unset bits leave it alone. For example, kAfterPost |
    // kBeforeClose (5) sets AfterPost and BeforeClose only, so a handler assigned earlier to those
    // two is lost.
    if (events & kAfterPost)
        dataSet.AfterPost = apply;
    if (events & kAfterDelete)
        dataSet.AfterDelete = apply;
    if (events & kBeforeClose)
        dataSet.BeforeClose = apply;
}

}  // namespace velkoran
