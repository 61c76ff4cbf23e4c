/*
 * Checks how the VARCHAR(12) column NOME of an embedded Firebird database keeps text written
 * through a Triplet over the table. Accented names and names using Windows-1252-only letters come
 * back stored one byte per character, text that is too long is cut when assigned, and a character
 * outside the code page makes the apply fail with nothing written.
 */
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

class Text : public EmbeddedDatabaseTest {
  protected:
    Text() { Run({"CREATE TABLE NOMES (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(12))"}); }

    Triplet nomes{connection, "SELECT ID, NOME FROM NOMES", "NOMES"};
};

TEST_F(Text, NamesRoundTripAsWindows1252) {
    struct Case {
        QString name;
        int bytes;
    };
    // Each byte count equals the name's character count, so every character here, the euro sign
    // included, is stored in one byte; the names with apostrophes check that quotes reach the
    // table as plain data.
    const std::vector<Case> cases = {{"Orçam", 5},       {"JOANA D'ARC", 11}, {"SANT'ANA", 8},
                                     {"D'ÁVILA", 7},     {"€ŠšŽžŒœŸ", 8},     {"X' OR '1'='1", 12},
                                     {"Dispensação", 11}};
    nomes.cds.Open();
    for (size_t i = 0; i < cases.size(); ++i) {
        nomes.cds.Append();
        nomes.cds.FieldByName("ID").SetAsInteger(static_cast<int>(i));
        nomes.cds.FieldByName("NOME").SetAsString(cases[i].name);
        nomes.cds.Post();
    }
    // A result of 0 means no posted row failed to apply.
    ASSERT_EQ(nomes.cds.ApplyUpdates(0), 0);
    // Refresh rereads from the database, so Locate below finds what the server stored and not the
    // rows cached since the appends.
    nomes.cds.Refresh();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        ASSERT_TRUE(nomes.cds.Locate("NOME", {cases[i].name}));
        EXPECT_EQ(nomes.cds.FieldByName("ID").AsInteger(), static_cast<int>(i));
        TSQLQuery query(&connection);
        // A separate query counts the stored bytes, and matching on the name as a parameter also
        // shows that the stored value compares equal to the original.
        query.SetSQL("SELECT OCTET_LENGTH(NOME) FROM NOMES WHERE NOME = :NOME");
        query.Params.SetValue("NOME", cases[i].name);
        query.Open();
        EXPECT_EQ(query.RecordCount(), 1);
        EXPECT_EQ(query.Fields(0).AsInteger(), cases[i].bytes);
    }
}

TEST_F(Text, TextIsCutToTheColumnWidthOnAssignment) {
    nomes.cds.Open();
    EXPECT_EQ(nomes.cds.FieldByName("NOME").Size(), 12);
    nomes.cds.Append();
    nomes.cds.FieldByName("ID").SetAsInteger(1);
    nomes.cds.FieldByName("NOME").SetAsString("MARIA DA CONCEIÇÃO");
    // The 18-character name is cut to its first 12 characters at assignment, before Post, and that
    // cut text is what the table receives.
    EXPECT_EQ(nomes.cds.FieldByName("NOME").AsString(), "MARIA DA CON");
    nomes.cds.Post();
    EXPECT_EQ(nomes.cds.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("SELECT NOME FROM NOMES").toString(), "MARIA DA CON");
}

TEST_F(Text, ACharacterOutsideTheCodePageIsRefusedNotMangled) {
    nomes.cds.Open();
    nomes.cds.Append();
    nomes.cds.FieldByName("ID").SetAsInteger(1);
    nomes.cds.FieldByName("NOME").SetAsString("Ωmega");
    nomes.cds.Post();
    // The apply raises instead of storing a replaced character, and the count of 0 shows the row
    // was not written.
    EXPECT_THROW(nomes.cds.ApplyUpdates(0), EReconcileError);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM NOMES").toInt(), 0);
}

}  // namespace
}  // namespace velkoran
