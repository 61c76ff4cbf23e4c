#include "data/modules/tdm.h"
#include "framework/db_errors.h"
#include "platform/cp1252.h"
#include "tests/support/embedded_data_folder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

extern "C" {
#include <paradox.h>
}

using namespace velkoran;

namespace {

struct FormaFar {
    const char* forma;
    double custo;
    const char* validade;
};

struct FieldSpec {
    const char* name;
    char type;
    int length;
};

// Creates a table of Fields the way the legacy tables are laid out; the caller puts its
// records, then closes and deletes the document.
pxdoc_t* CreateTable(const QString& path, const std::vector<FieldSpec>& specs) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib keeps the field list and frees it with the document, names and all.
    auto* fields =
        static_cast<pxfield_t*>(doc->malloc(doc, specs.size() * sizeof(pxfield_t), "fields"));
    for (size_t i = 0; i < specs.size(); ++i) {
        char* name = static_cast<char*>(doc->malloc(doc, qstrlen(specs[i].name) + 1, "name"));
        qstrcpy(name, specs[i].name);
        fields[i] = pxfield_t{name, specs[i].type, specs[i].length, 0};
    }
    EXPECT_EQ(PX_create_file(doc, fields, static_cast<int>(specs.size()),
                             QFile::encodeName(path).constData(), pxfFileTypNonIndexDB),
              0);
    return doc;
}

// Writes a small "formafar.DB".
void WriteFormaFar(const QString& path, const std::vector<FormaFar>& rows) {
    pxdoc_t* doc = CreateTable(
        path,
        {{"FormaFarma", pxfAlpha, 15}, {"CustoFixo", pxfNumber, 8}, {"Validade", pxfAlpha, 20}});
    for (const FormaFar& row : rows) {
        char record[43] = {};
        QByteArray text = toCp1252(QString::fromUtf8(row.forma));
        PX_put_data_alpha(doc, record, 15, text.data());
        PX_put_data_double(doc, record + 15, 8, row.custo);
        QByteArray until = toCp1252(QString::fromUtf8(row.validade));
        PX_put_data_alpha(doc, record + 23, 20, until.data());
        ASSERT_GE(PX_put_record(doc, record), 0);
    }
    PX_close(doc);
    PX_delete(doc);
}

void ExpectRefusedAsDamaged(TParadoxQuery& query, const QString& path) {
    try {
        query.Open();
        ADD_FAILURE() << "a damaged table was read: " << path.toStdString();
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("damaged")) << error.Message().toStdString();
    }
}

}  // namespace

// The legacy table of pharmaceutical forms is read whole through its alias, in the order of
// its form names, accents and all.
TEST(FormaFar, ReadThroughTheAliasInTheOrderOfTheForms) {
    velkoran::testing::EmbeddedDataFolder folder;
    WriteFormaFar(QDir(folder.Path()).filePath("FORMAFAR.DB"),
                  {{"Pomada", 3.5, "90 dias"}, {"Cápsula", 1.25, "180 dias"}, {"creme", 2.0, ""}});
    TDM dm({});
    TParadoxQuery& query = dm.qryFormaFar;
    query.Open();
    ASSERT_EQ(query.RecordCount(), 3);
    QStringList forms;
    for (query.First(); !query.Eof(); query.Next())
        forms << query.FieldByName("FormaFarma").AsString();
    EXPECT_EQ(forms, QStringList({QString::fromUtf8("Cápsula"), "creme", "Pomada"}));
    query.First();
    EXPECT_DOUBLE_EQ(query.FieldByName("CustoFixo").AsFloat(), 1.25);
    EXPECT_EQ(query.FieldByName("Validade").AsString(), "180 dias");
    query.Next();
    EXPECT_TRUE(query.FieldByName("Validade").IsNull());
    EXPECT_THROW(query.FieldByName("CustoFixo").SetAsFloat(9), EDatabaseError);
    query.Close();

    // The alias may name another folder; a table missing there is the framework's error.
    QDir(folder.Path()).mkdir("outra");
    SetAliasFolder("VLKRDADOS", QDir(folder.Path()).filePath("outra"));
    EXPECT_THROW(query.Open(), EDatabaseError);
    SetAliasFolder("VLKRDADOS", folder.Path());
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
}

// A damaged table whose header gives longer records than its fields hold is refused with a
// message naming it, instead of letting the engine write past the record.
TEST(FormaFar, AHeaderThatDisagreesWithItsFieldsIsRefused) {
    velkoran::testing::EmbeddedDataFolder folder;
    SetAliasFolder("VLKRDADOS", folder.Path());
    const QString path = QDir(folder.Path()).filePath("FORMAFAR.DB");
    WriteFormaFar(path, {{"Pomada", 3.5, "90 dias"}});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The header starts with the record size, two bytes, least significant first.
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(QByteArray("\x00\x01", 2)), 2);
    file.close();
    TDM dm({});
    ExpectRefusedAsDamaged(dm.qryFormaFar, path);
}

// The engine reads numbers, money and integers at their fixed size whatever length a table
// declares: a table declaring another length is refused as damaged before any record is read.
TEST(FormaFar, AFixedSizeFieldDeclaredWithAnotherLengthIsRefused) {
    const FieldSpec cases[] = {{"CustoFixo", pxfNumber, 15},
                               {"CustoFixo", pxfCurrency, 4},
                               {"Dias", pxfLong, 8},
                               {"Dias", pxfShort, 1}};
    for (const FieldSpec& field : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "type " << int(field.type) << ", length " << field.length);
        velkoran::testing::EmbeddedDataFolder folder;
        SetAliasFolder("VLKRDADOS", folder.Path());
        const QString path = QDir(folder.Path()).filePath("FORMAFAR.DB");
        pxdoc_t* doc = CreateTable(path, {{"FormaFarma", pxfAlpha, 15}, field});
        std::vector<char> record(static_cast<size_t>(15 + field.length), '\x7f');
        ASSERT_GE(PX_put_record(doc, record.data()), 0);
        PX_close(doc);
        PX_delete(doc);
        TDM dm({});
        ExpectRefusedAsDamaged(dm.qryFormaFar, path);
    }
}

// A header that promises what the file does not hold is refused as damaged before the engine
// reads it: records announced without a first data block, or a table's or field's name whose
// terminating zero is not inside the header (the engine would read on past it).
TEST(FormaFar, AHeaderWhoseRecordsOrNamesLeadOutsideTheTableIsRefused) {
    struct Patch {
        const char* what;
        qint64 at;
        QByteArray bytes;
    };
    // The table below has two fields and is of the file version 7.0: its descriptors start at
    // 0x78, its table name's field of 261 bytes after the two descriptors and the pointers to
    // the three names, its fields' names after that; its header is 2048 bytes long.
    const qint64 tableName = 0x78 + 2 * 2 + 4 + 4 * 2;
    const qint64 fieldNames = tableName + 261;
    const Patch patches[] = {
        {"no first data block", 14, QByteArray(2, '\0')},
        {"a table name without its zero", tableName, QByteArray(261, 'T')},
        {"field names running to the end of the header", fieldNames,
         QByteArray(2048 - fieldNames, 'F')},
    };
    for (const Patch& patch : patches) {
        SCOPED_TRACE(patch.what);
        velkoran::testing::EmbeddedDataFolder folder;
        SetAliasFolder("VLKRDADOS", folder.Path());
        const QString path = QDir(folder.Path()).filePath("FORMAFAR.DB");
        pxdoc_t* doc = CreateTable(path, {{"FormaFarma", pxfAlpha, 15}, {"Dias", pxfShort, 2}});
        char record[17] = "Pomada";
        ASSERT_GE(PX_put_record(doc, record), 0);
        PX_close(doc);
        PX_delete(doc);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.read(0x40).at(0x39), '\x0c') << "the layout above is of the version 7.0";
        ASSERT_TRUE(file.seek(patch.at));
        ASSERT_EQ(file.write(patch.bytes), patch.bytes.size());
        file.close();
        TDM dm({});
        ExpectRefusedAsDamaged(dm.qryFormaFar, path);
    }
}
