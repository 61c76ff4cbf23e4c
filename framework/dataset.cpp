/*
 * Keeps a dataset's field list. Fields added by hand mark the list as designed, after which
 * BindFields checks each result against the list instead of rebuilding it. Name lookups ignore
 * case, and errors carry the dataset's name.
 */
#include "framework/dataset.h"

#include "framework/db_errors.h"

namespace velkoran {

TDataSet::TDataSet(const QString& name) : Name(name) {}

TDataSet::~TDataSet() = default;

TField& TDataSet::AddField(const TFieldDef& def) {
    designed_ = true;
    fields_.push_back(std::make_unique<TField>(*this, FieldCount(), def));
    return *fields_.back();
}

TField* TDataSet::FindField(const QString& name) const {
    for (const auto& field : fields_) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
            return field.get();
        }
    }
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const {
    TField* field = FindField(name);
    if (field == nullptr) {
        DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    }
    return *field;
}

std::vector<TFieldDef> TDataSet::FieldDefs() const {
    std::vector<TFieldDef> defs;
    defs.reserve(fields_.size());
    for (const auto& field : fields_) {
        defs.push_back(field->Def());
    }
    return defs;
}

void TDataSet::DatabaseError(const QString& text) const {
    // An empty Name gives the bare text.
    throw EDatabaseError(Name.isEmpty() ? text : Name + QStringLiteral(": ") + text);
}

std::vector<int> TDataSet::BindFields(const std::vector<TFieldDef>& columns) {
    std::vector<int> map;
    // Without designed fields, the list is rebuilt from the result, so field i reads column i.
    if (!designed_) {
        fields_.clear();
        for (const TFieldDef& column : columns) {
            fields_.push_back(std::make_unique<TField>(*this, FieldCount(), column));
            map.push_back(FieldCount() - 1);
        }
        return map;
    }
    // Example: designed fields NOME and ID against the columns ID, NOME and DATA give the map 1,
    // 0, and DATA is not read. A designed field absent from the result raises.
    for (const auto& field : fields_) {
        int found = -1;
        for (size_t i = 0; i < columns.size() && found < 0; ++i) {
            if (columns[i].Name.compare(field->FieldName(), Qt::CaseInsensitive) == 0) {
                found = static_cast<int>(i);
            }
        }
        if (found < 0) {
            DatabaseError(QStringLiteral("Field '%1' not found").arg(field->FieldName()));
        }
        map.push_back(found);
    }
    return map;
}

}  // namespace velkoran
