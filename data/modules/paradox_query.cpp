#include "data/modules/paradox_query.h"

#include "data/modules/paradox_library.h"
#include "framework/sql_connection.h"
#include "platform/cp1252.h"
#include "platform/text_file.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>

namespace velkoran {

namespace {

std::map<QString, QString>& Aliases() {
    static std::map<QString, QString> aliases;
    return aliases;
}

struct Document {
    Document() : px(Paradox()), doc(px.New()) {}
    // A document whose open failed half-way is left to leak: the engine has already freed
    // parts of it, and deleting it would free them twice.
    ~Document() {
        if (open) {
            px.Close(doc);
            px.Delete(doc);
        }
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    const ParadoxLibrary& px;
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

// The engine reads these types at a fixed size into a buffer of that size, whatever length
// the table declares: a table that declares another length is damaged, and reading it would
// overwrite the reader's stack. 0 for the types whose length the table sets.
int FixedFieldSize(char type) {
    switch (type) {
        case pxfLogical:
            return 1;
        case pxfShort:
            return 2;
        case pxfDate:
        case pxfLong:
        case pxfTime:
        case pxfAutoInc:
            return 4;
        case pxfCurrency:
        case pxfNumber:
        case pxfTimestamp:
            return 8;
        default:
            return 0;
    }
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

QVariant ColumnValue(const Document& document, const pxfield_t& field, char* data) {
    const ParadoxLibrary& px = document.px;
    pxdoc_t* doc = document.doc;
    switch (field.px_ftype) {
        case pxfAlpha: {
            char* text = nullptr;
            if (px.DataAlpha(doc, data, field.px_flen, &text) <= 0)
                return {};
            const QString value = fromCp1252(QByteArrayView(text, qstrlen(text)));
            doc->free(doc, text);
            return value;
        }
        case pxfShort: {
            short value = 0;
            return px.DataShort(doc, data, field.px_flen, &value) > 0 ? QVariant(value)
                                                                      : QVariant();
        }
        case pxfLong:
        case pxfAutoInc: {
            long value = 0;
            return px.DataLong(doc, data, field.px_flen, &value) > 0
                       ? QVariant(static_cast<int>(value))
                       : QVariant();
        }
        case pxfNumber:
        case pxfCurrency: {
            double value = 0;
            return px.DataDouble(doc, data, field.px_flen, &value) > 0 ? QVariant(value)
                                                                       : QVariant();
        }
    }
    return {};
}

quint32 LittleEndian(const QByteArray& bytes, int at, int size) {
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(bytes[at + i]);
    return value;
}

// The engine walks the blocks and records a table's header announces, seeking wherever it
// says and following the chain of data blocks to its end, and copies the names of the header up
// to their terminating zeros: a table whose header or chain promises more than the file holds,
// whose chain runs in a circle, or whose names do not end inside the header is refused before
// the engine sees it (what the engine would read there is no part of the table). The header
// starts with the record size and the header size (two bytes each), the file type and the block
// size in kilobytes (one byte each), the record count (four bytes), then the next block, the
// count of blocks in use and the first block (two bytes each); every data block starts with the
// number of the next one (blocks count from 1). The damage found, or nothing.
QString TableDamage(const QString& path) {
    const QString blocksDamage = QStringLiteral("its blocks do not fit the file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return blocksDamage;
    const QByteArray bytes = file.readAll();
    const qint64 size = bytes.size();
    if (size < 0x78)
        return blocksDamage;
    const qint64 recordSize = LittleEndian(bytes, 0, 2);
    const qint64 headerSize = LittleEndian(bytes, 2, 2);
    const qint64 blockSize = qint64(LittleEndian(bytes, 5, 1)) * 1024;
    const qint64 records = static_cast<qint32>(LittleEndian(bytes, 6, 4));
    const qint64 blocks = LittleEndian(bytes, 12, 2);
    const qint64 firstBlock = LittleEndian(bytes, 14, 2);
    if (recordSize <= 0 || headerSize <= 0 || headerSize > size || blockSize <= 0 ||
        headerSize + blocks * blockSize > size || records < 0 || records * recordSize > size)
        return blocksDamage;
    if (records > 0 && firstBlock == 0)
        return QStringLiteral("it announces records but no data block");
    // The field descriptors (type and length, a byte each) follow the header proper, which is
    // longer from the file version 4.0 on; their lengths make up the record.
    const int fieldCount = static_cast<int>(LittleEndian(bytes, 0x21, 2));
    const int version = static_cast<quint8>(bytes[0x39]);
    const int descriptors = version >= 5 ? 0x78 : 0x58;
    if (fieldCount <= 0 || descriptors + 2 * fieldCount > headerSize)
        return blocksDamage;
    qint64 fieldBytes = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = static_cast<quint8>(bytes[descriptors + 2 * i]);
        const int length = static_cast<quint8>(bytes[descriptors + 2 * i + 1]);
        if (type < pxfAlpha || type > pxfBytes || length == 0)
            return blocksDamage;
        fieldBytes += length;
    }
    if (fieldBytes != recordSize)
        return blocksDamage;
    // After the descriptors: a pointer to the table's name and one to each field's name (four
    // bytes each), the table's name in a field of its own (longer from the file version 7.0
    // on), then the fields' names one after the other.
    const QString namesDamage = QStringLiteral("its names do not end inside its header");
    const qint64 tableName = descriptors + 2 * fieldCount + 4 + 4 * qint64(fieldCount);
    const qint64 tableNameSize = version >= 0x0C ? 261 : 79;
    const qint64 tableNameEnd = bytes.indexOf('\0', tableName);
    if (tableName + tableNameSize > headerSize || tableNameEnd < 0 ||
        tableNameEnd >= tableName + tableNameSize)
        return namesDamage;
    qint64 name = tableName + tableNameSize;
    for (int i = 0; i < fieldCount; ++i) {
        const qint64 end = bytes.indexOf('\0', name);
        if (end < 0 || end >= headerSize)
            return namesDamage;
        name = end + 1;
    }
    std::vector<bool> seen(static_cast<size_t>(blocks) + 1, false);
    for (qint64 block = firstBlock; block != 0;) {
        if (block > blocks || seen[static_cast<size_t>(block)])
            return blocksDamage;
        seen[static_cast<size_t>(block)] = true;
        block = LittleEndian(bytes, static_cast<int>(headerSize + (block - 1) * blockSize), 2);
    }
    return {};
}

// The table's file as the engine reads it, with a budget while the engine opens it: a damaged
// file can send the engine round its blocks for ever, so once it has read a few times the
// file's size every read and seek fails and the table counts as unreadable.
struct BoundedFile {
    explicit BoundedFile(const QString& path) : file(path) {
        if (!file.open(QIODevice::ReadOnly))
            return;
        budget = std::max<qint64>(file.size(), 4096) * 8;
        cookie_io_functions_t functions{};
        functions.read = [](void* cookie, char* buffer, size_t size) -> ssize_t {
            auto* self = static_cast<BoundedFile*>(cookie);
            if (self->Exhausted())
                return -1;
            const qint64 got = self->file.read(buffer, static_cast<qint64>(size));
            self->spent += std::max<qint64>(got, 1);
            return got;
        };
        functions.seek = [](void* cookie, off64_t* offset, int whence) -> int {
            auto* self = static_cast<BoundedFile*>(cookie);
            self->spent += 64;
            const qint64 base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? self->file.pos()
                                                     : self->file.size();
            if (self->Exhausted() || base + *offset < 0 || !self->file.seek(base + *offset))
                return -1;
            *offset = self->file.pos();
            return 0;
        };
        stream = fopencookie(this, "rb", functions);
    }
    ~BoundedFile() {
        if (stream != nullptr)
            std::fclose(stream);
    }
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;
    bool Exhausted() const { return spent > budget; }

    QFile file;
    FILE* stream = nullptr;
    qint64 budget = 0;
    qint64 spent = 0;
};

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
    const QString damage = TableDamage(path);
    if (!damage.isEmpty())
        DatabaseError(QStringLiteral("The Paradox table %1 is damaged: %2").arg(path, damage));
    // The file outlives the engine's document, which may still touch it when it closes.
    BoundedFile bounded(path);
    Document document;
    if (bounded.stream == nullptr || document.px.OpenFile(document.doc, bounded.stream) < 0 ||
        bounded.Exhausted())
        DatabaseError(QStringLiteral("Cannot open the Paradox table %1").arg(path));
    document.open = true;
    // Opened, the table reads each of its records once, which its size bounds already.
    bounded.budget = std::numeric_limits<qint64>::max();

    const int count = document.px.NumFields(document.doc);
    pxfield_t* fields = document.px.Fields(document.doc);
    std::vector<TFieldDef> defs;
    std::vector<int> offsets;
    int recordSize = 0;
    for (int i = 0; i < count; ++i) {
        const int fixedSize = FixedFieldSize(fields[i].px_ftype);
        if (fields[i].px_flen <= 0 || (fixedSize != 0 && fields[i].px_flen != fixedSize))
            DatabaseError(QStringLiteral("The Paradox table %1 is damaged").arg(path));
        defs.push_back(ColumnDef(fields[i]));
        offsets.push_back(recordSize);
        recordSize += fields[i].px_flen;
    }
    // The engine copies as many bytes per record as the header says: the buffer takes that
    // size, and a header that disagrees with its own fields marks a damaged file.
    const int headerSize = document.doc->px_head->px_recordsize;
    if (headerSize != recordSize)
        DatabaseError(QStringLiteral("The Paradox table %1 is damaged: its header gives records "
                                     "of %2 bytes, its fields %3")
                          .arg(path)
                          .arg(headerSize)
                          .arg(recordSize));
    const int records = document.px.NumRecords(document.doc);
    std::vector<std::vector<QVariant>> rows;
    std::vector<char> record(static_cast<size_t>(headerSize));
    for (int recno = 0; recno < records; ++recno) {
        if (!document.px.Record(document.doc, recno, record.data()))
            DatabaseError(QStringLiteral("Cannot read record %1 of %2").arg(recno).arg(path));
        std::vector<QVariant> row;
        for (int i = 0; i < count; ++i)
            row.push_back(ColumnValue(document, fields[i], record.data() + offsets[i]));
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
