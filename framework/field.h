#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace velkoran {

class TDataSet;

enum class TFieldType {
    ftString,
    ftSmallint,
    ftInteger,
    ftLargeint,
    ftFloat,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob
};

// How the provider uses a column when it writes a change back.
enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4 };
using TProviderFlags = int;

// The description of one column, as designed or as read from a result.
struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    int Size = 0;  // characters of a text column
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    bool Required = false;
};

// One typed column of a dataset. Values live in the dataset's current record; a field reads and
// writes them there. Text assigned to a text field is cut to the field's size.
class TField {
  public:
    TField(TDataSet& owner, int index, const TFieldDef& def);

    const TFieldDef& Def() const { return def_; }
    QString FieldName() const { return def_.Name; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    int Index() const { return index_; }
    TProviderFlags ProviderFlags() const { return def_.ProviderFlags; }
    void SetProviderFlags(TProviderFlags flags) { def_.ProviderFlags = flags; }
    bool Required() const { return def_.Required; }
    void SetRequired(bool required) { def_.Required = required; }
    TDataSet& DataSet() const { return owner_; }

    // Display conventions in the framework's notation: "dd/mm/yy", "hh:nn", "0.00", and edit
    // masks such as "!99/99/00;1;_".
    QString DisplayFormat;
    QString EditMask;
    QString DisplayLabel;
    bool Visible = true;
    bool ReadOnly = false;

    QVariant Value() const;
    void SetValue(const QVariant& value);
    QVariant OldValue() const;
    bool IsNull() const;
    void Clear();

    QString AsString() const;
    void SetAsString(const QString& text);
    int AsInteger() const;
    void SetAsInteger(int value);
    double AsFloat() const;
    void SetAsFloat(double value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);

    // The value as grids and labels show it: through DisplayFormat when one is set.
    QString DisplayText() const { return DisplayTextOf(Value()); }
    // The same for a value of any row of this field.
    QString DisplayTextOf(const QVariant& value) const;
    QString TextOf(const QVariant& value) const;

    // The value converted to this field's type; raises EConvertError for text that does not
    // read as a number, date or time.
    QVariant Converted(const QVariant& value) const;

  private:
    TDataSet& owner_;
    int index_;
    TFieldDef def_;
};

// Whether a value is NULL in the database's sense.
inline bool IsNullValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

// Text of a number as the framework's FloatToStr writes it (15 significant digits, the
// program's decimal separator).
QString FloatToStr(double value);

}  // namespace velkoran
