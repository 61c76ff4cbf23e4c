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

// Writes a small "formafar.DB" the way the legacy tables are laid out.
void WriteFormaFar(const QString& path, const std::vector<FormaFar>& rows) {
    PX_boot();
    pxdoc_t* doc = PX_new();
    // pxlib keeps the field list and frees it with the document, names and all.
    const auto field = [doc](const char* name, char type, int length) {
        char* copy = static_cast<char*>(doc->malloc(doc, qstrlen(name) + 1, "field name"));
        qstrcpy(copy, name);
        return pxfield_t{copy, type, length, 0};
    };
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, 3 * sizeof(pxfield_t), "fields"));
    fields[0] = field("FormaFarma", pxfAlpha, 15);
    fields[1] = field("CustoFixo", pxfNumber, 8);
    fields[2] = field("Validade", pxfAlpha, 20);
    ASSERT_EQ(
        PX_create_file(doc, fields, 3, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB),
        0);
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
    try {
        dm.qryFormaFar.Open();
        ADD_FAILURE() << "a damaged table was read";
    } catch (const EDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(path)) << error.Message().toStdString();
        EXPECT_TRUE(error.Message().contains("damaged")) << error.Message().toStdString();
    }
}
