/*
 * Checks that, on a client dataset with no index, FindKey and FindNearest search by the first
 * column of the query's ORDER BY. The table is seeded out of CRM order. Each case builds a fresh
 * triplet over the same SELECT with a different ORDER BY, covering lower case, a table alias,
 * descending order and a column number.
 */
#include "tests/integration/firebird/fixture.h"

namespace velkoran {
namespace {

class Search : public EmbeddedDatabaseTest {
  protected:
    Search() {
        Run({"CREATE TABLE MEDICOS (CRM VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(30))",
             "INSERT INTO MEDICOS VALUES ('300', 'CARLA')",
             "INSERT INTO MEDICOS VALUES ('100', 'ANA')",
             "INSERT INTO MEDICOS VALUES ('200', 'BRUNO')",
             "INSERT INTO MEDICOS VALUES ('400', 'DIRCEU')"});
    }
};

// Nothing sets an index on these datasets: FindKey and FindNearest follow the sort column of
// the query.
TEST_F(Search, FindKeyAndFindNearestFollowTheOrderByOfTheQuery) {
    struct Case {
        const char* orderBy;
        QString nearest;     // FindNearest("BZ")
        QString nearestCrm;  // FindNearest on the CRM
    };
    const Case cases[] = {
        {"ORDER BY NOME", "CARLA", ""},
        {"order by m.NOME desc", "BRUNO", ""},
        {"ORDER BY 2, 1", "CARLA", ""},
        {"ORDER BY CRM", "", "BRUNO"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.orderBy);
        Triplet medicos{connection,
                        QStringLiteral("SELECT CRM, NOME FROM MEDICOS m ") + item.orderBy,
                        "MEDICOS"};
        medicos.cds.Open();
        // An empty nearest marks the case sorted by CRM, where the name lookups do not apply.
        if (!item.nearest.isEmpty()) {
            EXPECT_TRUE(medicos.cds.FindKey({"BRUNO"}));
            EXPECT_EQ(medicos.cds.FieldByName("CRM").AsString(), "200");
            // A prefix is not a key match, so BRUN finds nothing.
            EXPECT_FALSE(medicos.cds.FindKey({"BRUN"}));
            // Ascending by NOME, the first name at or after BZ is CARLA. Descending (DIRCEU,
            // CARLA, BRUNO, ANA), the first name at or before BZ is BRUNO. ORDER BY 2 also sorts
            // on NOME.
            medicos.cds.FindNearest({"BZ"});
            EXPECT_EQ(medicos.cds.FieldByName("NOME").AsString(), item.nearest);
        } else {
            // Sorted by CRM, "150" lands on "200", which is BRUNO's CRM.
            medicos.cds.FindNearest({"150"});
            EXPECT_EQ(medicos.cds.FieldByName("NOME").AsString(), item.nearestCrm);
        }
    }
    Triplet unsorted{connection, "SELECT CRM, NOME FROM MEDICOS", "MEDICOS"};
    unsorted.cds.Open();
    // Without an ORDER BY there is no column to search, so FindKey raises.
    EXPECT_THROW(unsorted.cds.FindKey({"ANA"}), EDatabaseError);
}

}  // namespace
}  // namespace velkoran
