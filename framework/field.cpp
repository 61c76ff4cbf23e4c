/*
 * Implements field access on the dataset's current record. Every read goes through the owning
 * dataset by column index. Every write goes through Converted, which turns text, numbers and dates
 * into the value type of the field's DataType before the dataset stores it. Text is produced with
 * the process format settings: FloatToStr for numbers, the short date and long time formats for
 * dates and times, and DisplayFormat when the field has one. Blank text assigned to a field other
 * than String or Memo becomes NULL.
 */
#include "framework/field.h"

#include "framework/dataset.h"
#include "platform/date_time_format.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/format_float.h"

namespace velkoran {

namespace {

// The framework's zero date, the day a time alone belongs to.
const QDate kZeroDate(1899, 12, 30);

QString TimeText(const QTime& time) {
    return FormatDateTime(processFormatSettings().longTimeFormat, QDateTime(kZeroDate, time));
}

QString DateTimeText(const QDateTime& value) {
    const FormatSettings& settings = processFormatSettings();
    QString text = FormatDateTime(settings.shortDateFormat, value.date());
    // Midnight is left out: 15/03/24 00:00 shows as the date alone, while 15/03/24 14:30 shows the
    // date, a space and the long time.
    if (value.time() != QTime(0, 0)) {
        text += u' ' + TimeText(value.time());
    }
    return text;
}

// Numbers and dates follow the program's format settings; any other value uses QVariant's own
// text.
QString ValueText(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return FloatToStr(value.toDouble());
        case QMetaType::QDate:
            return FormatDateTime(processFormatSettings().shortDateFormat, value.toDate());
        case QMetaType::QTime:
            return TimeText(value.toTime());
        case QMetaType::QDateTime:
            return DateTimeText(value.toDateTime());
        default:
            return value.toString();
    }
}

qlonglong TextToInteger(const QString& text, bool wide) {
    // A Largeint column needs the full 64-bit range, so it is parsed here with toLongLong rather
    // than through StrToInt.
    if (!wide) {
        return StrToInt(text);
    }
    bool ok = false;
    const qlonglong value = Trim(text).toLongLong(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    return value;
}

double TextToFloat(const QString& text) {
    QString plain = Trim(text);
    plain.replace(processFormatSettings().decimalSeparator, u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    return value;
}

QDateTime TextToDateTime(const QString& text) {
    const QString trimmed = Trim(text);
    // The first space splits date from time, so "15/03/24 14:30" yields a date part and a time
    // part; text without a space is taken as midnight of that date.
    const qsizetype space = trimmed.indexOf(u' ');
    if (space < 0) {
        return QDateTime(StrToDate(trimmed), QTime(0, 0));
    }
    return QDateTime(StrToDate(trimmed.left(space)), StrToTime(trimmed.mid(space + 1)));
}

QVariant ToInteger(const QVariant& value, bool wide) {
    qlonglong number = 0;
    if (value.typeId() == QMetaType::QString) {
        number = TextToInteger(value.toString(), wide);
    } else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        // Doubles pass through Round rather than being truncated by conversion.
        number = Round(value.toDouble());
    } else {
        number = value.toLongLong();
    }
    // Smallint and Integer fields store an int, Largeint a qlonglong.
    return wide ? QVariant(number) : QVariant(static_cast<int>(number));
}

QVariant ToDateTime(const QVariant& value) {
    if (value.typeId() == QMetaType::QString) {
        return TextToDateTime(value.toString());
    }
    if (value.typeId() == QMetaType::QDate) {
        // A date alone becomes its midnight.
        return QDateTime(value.toDate(), QTime(0, 0));
    }
    return value.toDateTime();
}

}  // namespace

QString FloatToStr(double value) {
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', processFormatSettings().decimalSeparator);
    return text;
}

TField::TField(TDataSet& owner, int index, const TFieldDef& def)
    : owner_(owner), index_(index), def_(def) {}

QVariant TField::Converted(const QVariant& value) const {
    // NULL stays NULL for every type.
    if (IsNullValue(value)) {
        return {};
    }
    const bool text = value.typeId() == QMetaType::QString;
    // Blank text clears a number, date, time or blob field, since it could not be converted;
    // String and Memo fields keep it as text.
    if (text && def_.DataType != TFieldType::ftString && def_.DataType != TFieldType::ftMemo &&
        Trim(value.toString()).isEmpty()) {
        return {};
    }
    switch (def_.DataType) {
        case TFieldType::ftString: {
            const QString content = ValueText(value);
            // Example: with Size 10, "ABCDEFGHIJKL" is stored as "ABCDEFGHIJ"; Size 0 means no
            // limit.
            return def_.Size > 0 ? content.left(def_.Size) : content;
        }
        case TFieldType::ftMemo:
            return ValueText(value);
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
            return ToInteger(value, false);
        case TFieldType::ftLargeint:
            return ToInteger(value, true);
        case TFieldType::ftFloat:
            // Text is read with the program's decimal separator; other values use QVariant's
            // conversion.
            return text ? TextToFloat(value.toString()) : value.toDouble();
        case TFieldType::ftDate:
            // A timestamp assigned to a date field loses its time.
            return text ? StrToDate(value.toString()) : ToDateTime(value).toDate();
        case TFieldType::ftTime:
            return text ? StrToTime(value.toString()) : value.toTime();
        case TFieldType::ftDateTime:
            return ToDateTime(value);
        case TFieldType::ftBlob:
            return value.toByteArray();
    }
    // Reached only for a type outside the enumeration.
    return value;
}

QVariant TField::Value() const {
    return owner_.FieldValue(index_);
}

void TField::SetValue(const QVariant& value) {
    owner_.SetFieldValue(index_, Converted(value));
}

QVariant TField::OldValue() const {
    return owner_.FieldOldValue(index_);
}

bool TField::IsNull() const {
    return IsNullValue(Value());
}

void TField::Clear() {
    // This bypasses Converted: the invalid QVariant is stored directly and reads back as NULL.
    owner_.SetFieldValue(index_, QVariant());
}

QString TField::AsString() const {
    return TextOf(Value());
}

QString TField::TextOf(const QVariant& value) const {
    return IsNullValue(value) ? QString() : ValueText(value);
}

void TField::SetAsString(const QString& text) {
    SetValue(text);
}

int TField::AsInteger() const {
    const QVariant value = Value();
    if (IsNullValue(value)) {
        // NULL reads as 0, just as AsFloat reads it as 0.0 and AsDateTime as an invalid QDateTime.
        return 0;
    }
    return ToInteger(value, false).toInt();
}

void TField::SetAsInteger(int value) {
    SetValue(value);
}

double TField::AsFloat() const {
    const QVariant value = Value();
    if (IsNullValue(value)) {
        return 0.0;
    }
    // A value held as text is read with the program's decimal separator.
    return value.typeId() == QMetaType::QString ? TextToFloat(value.toString()) : value.toDouble();
}

void TField::SetAsFloat(double value) {
    SetValue(value);
}

QDateTime TField::AsDateTime() const {
    const QVariant value = Value();
    if (IsNullValue(value)) {
        return {};
    }
    if (value.typeId() == QMetaType::QTime) {
        // A time alone is placed on the zero date, so 14:30 gives 30/12/1899 14:30.
        return QDateTime(kZeroDate, value.toTime());
    }
    return ToDateTime(value).toDateTime();
}

void TField::SetAsDateTime(const QDateTime& value) {
    // A time field keeps only the time of day; the date part is dropped.
    if (def_.DataType == TFieldType::ftTime) {
        SetValue(value.time());
        return;
    }
    SetValue(value);
}

QString TField::DisplayTextOf(const QVariant& value) const {
    // Without a DisplayFormat, or for NULL, the display text is the same as TextOf.
    if (IsNullValue(value) || DisplayFormat.isEmpty()) {
        return TextOf(value);
    }
    switch (def_.DataType) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
            // Every numeric type is passed to FormatFloat as a double.
            return FormatFloat(DisplayFormat, value.toDouble());
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime:
            // A time value is first placed on the zero date, as AsDateTime does.
            return FormatDateTime(DisplayFormat, value.typeId() == QMetaType::QTime
                                                     ? QDateTime(kZeroDate, value.toTime())
                                                     : ToDateTime(value).toDateTime());
        default:
            return TextOf(value);
    }
}

}  // namespace velkoran
