#include "data/modules/paradox_query.h"

#include "framework/sql_connection.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFile>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

#include <algorithm>
#include <map>
#include <memory>

namespace velkoran {

namespace {

std::map<QString, QString>& Aliases() {
    static std::map<QString, QString> aliases;
    return aliases;
}

struct Document {
    Document() {
        static const bool booted = [] {
            PX_boot();
            return true;
        }();
        (void)booted;
        doc = PX_new();
    }
    ~Document() {
        if (open)
            PX_close(doc);
        PX_delete(doc);
    }
    pxdoc_t* doc;
    bool open = false;
};

// Names sort as the table's international language driver sorts them: without regard to
// case or accents ("Cápsula" before "creme").
QString SortKey(const QString& text) {
    QString key;
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            key += c.toUpper();
    }
    return key;
}

TFieldDef ColumnDef(const pxfield_t& field) {
    TFieldDef def;
    def.Name = fromCp1252(QByteArrayView(field.px_fname, qstrlen(field.px_fname)));
    switch (field.px_ftype) {
        case pxfAlpha:
            def.DataType = TFieldType::ftString;
            def.Size = field.px_flen;
            break;
        case pxfShort:
            def.DataType = TFieldType::ftSmallint;
            break;
        case pxfLong:
        case pxfAutoInc:
            def.DataType = TFieldType::ftInteger;
            break;
        default:
            def.DataType = TFieldType::ftFloat;
            break;
    }
    return def;
}

QVariant ColumnValue(pxdoc_t* doc, const pxfield_t& field, char* data) {
    switch (field.px_ftype) {
        case pxfAlpha: {
            char* text = nullptr;
            if (PX_get_data_alpha(doc, data, field.px_flen, &text) <= 0)
                return {};
            const QString value = fromCp1252(QByteArrayView(text, qstrlen(text)));
            doc->free(doc, text);
            return value;
        }
        case pxfShort: {
            short value = 0;
            return PX_get_data_short(doc, data, field.px_flen, &value) > 0 ? QVariant(value)
                                                                           : QVariant();
        }
        case pxfLong:
        case pxfAutoInc: {
            long value = 0;
            return PX_get_data_long(doc, data, field.px_flen, &value) > 0
                       ? QVariant(static_cast<int>(value))
                       : QVariant();
        }
        case pxfNumber:
        case pxfCurrency: {
            double value = 0;
            return PX_get_data_double(doc, data, field.px_flen, &value) > 0 ? QVariant(value)
                                                                            : QVariant();
        }
    }
    return {};
}

}  // namespace

void SetAliasFolder(const QString& alias, const QString& folder) {
    Aliases()[alias.toUpper()] = folder;
}

QString AliasFolder(const QString& alias) {
    const auto found = Aliases().find(alias.toUpper());
    return found != Aliases().end() ? found->second : TSQLConnection::DataFolder();
}

TParadoxQuery::TParadoxQuery(const QString& name) : TReadOnlyRowsDataSet(name) {}

void TParadoxQuery::Open() {
    if (Active())
        return;
    const QString wanted = QDir(AliasFolder(DatabaseName)).filePath(TableName);
    const QString path = findFileIgnoringCase(wanted);
    if (path.isEmpty() || !QFile::exists(path))
        DatabaseError(QStringLiteral("Table does not exist: %1").arg(wanted));
    Document document;
    if (PX_open_file(document.doc, QFile::encodeName(path).constData()) < 0)
        DatabaseError(QStringLiteral("Cannot open the Paradox table %1").arg(path));
    document.open = true;

    const int count = PX_get_num_fields(document.doc);
    pxfield_t* fields = PX_get_fields(document.doc);
    std::vector<TFieldDef> defs;
    std::vector<int> offsets;
    int recordSize = 0;
    for (int i = 0; i < count; ++i) {
        defs.push_back(ColumnDef(fields[i]));
        offsets.push_back(recordSize);
        recordSize += fields[i].px_flen;
    }
    std::vector<std::vector<QVariant>> rows;
    std::vector<char> record(static_cast<size_t>(recordSize));
    for (int recno = 0; recno < PX_get_num_records(document.doc); ++recno) {
        if (!PX_get_record(document.doc, recno, record.data()))
            DatabaseError(QStringLiteral("Cannot read record %1 of %2").arg(recno).arg(path));
        std::vector<QVariant> row;
        for (int i = 0; i < count; ++i)
            row.push_back(ColumnValue(document.doc, fields[i], record.data() + offsets[i]));
        rows.push_back(std::move(row));
    }
    if (!OrderBy.isEmpty()) {
        const auto column = std::find_if(defs.begin(), defs.end(), [this](const TFieldDef& d) {
            return d.Name.compare(OrderBy, Qt::CaseInsensitive) == 0;
        });
        if (column == defs.end())
            DatabaseError(QStringLiteral("Field '%1' not found").arg(OrderBy));
        const size_t at = static_cast<size_t>(column - defs.begin());
        std::stable_sort(rows.begin(), rows.end(), [at](const auto& a, const auto& b) {
            if (a[at].typeId() == QMetaType::QString && b[at].typeId() == QMetaType::QString)
                return SortKey(a[at].toString()) < SortKey(b[at].toString());
            return QVariant::compare(a[at], b[at]) == QPartialOrdering::Less;
        });
    }
    columns_ = BindFields(defs);
    SetRows(std::move(rows));
}

QVariant TParadoxQuery::FieldValue(int index) const {
    const TRow* row = CurrentRow();
    if (row == nullptr)
        return {};
    return (*row)[static_cast<size_t>(columns_[static_cast<size_t>(index)])];
}

}  // namespace velkoran
