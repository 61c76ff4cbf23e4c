#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "framework/field.h"

namespace velkoran {

// What the SQL datasets and the client datasets have in common: a name for messages and a list
// of typed fields whose values come from the current record.
class TDataSet {
  public:
    explicit TDataSet(const QString& name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    QString Name;

    // Adds a designed (persistent) field; designed fields are kept across Close and Open.
    TField& AddField(const TFieldDef& def);
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField& Fields(int index) const { return *fields_.at(index); }
    TField* FindField(const QString& name) const;
    // Raises EDatabaseError "<dataset>: Field '<name>' not found".
    TField& FieldByName(const QString& name) const;
    std::vector<TFieldDef> FieldDefs() const;

    virtual bool Active() const = 0;
    virtual QVariant FieldValue(int index) const = 0;
    virtual void SetFieldValue(int index, const QVariant& value) = 0;
    virtual QVariant FieldOldValue(int index) const { return FieldValue(index); }

    // Raises EDatabaseError with the dataset's name in front of the text.
    [[noreturn]] void DatabaseError(const QString& text) const;

  protected:
    // Makes the field list match a result: designed fields are checked against it (each must be
    // present) and keep their order; without designed fields one field per column is made.
    // Returns, per field, the column of the result it reads.
    std::vector<int> BindFields(const std::vector<TFieldDef>& columns);
    bool HasDesignedFields() const { return designed_; }

  private:
    std::vector<std::unique_ptr<TField>> fields_;
    bool designed_ = false;
};

}  // namespace velkoran
