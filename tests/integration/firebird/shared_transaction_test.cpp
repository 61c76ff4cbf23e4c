#include "framework/shared_transaction.h"
#include "framework/db_errors.h"
#include "framework/module_helpers.h"
#include "platform/prompts.h"
#include "tests/integration/firebird/fixture.h"

#include <QStringList>
#include <functional>
#include <stdexcept>

namespace velkoran {
namespace {

// A table whose key the provider looks up itself (no designed fields), and a second attachment
// that sees only what is committed.
class SharedTransaction : public EmbeddedDatabaseTest {
  protected:
    SharedTransaction() {
        Run({"CREATE TABLE PADRAO (ID INTEGER NOT NULL PRIMARY KEY, V VARCHAR(12))",
             "INSERT INTO PADRAO VALUES (1, 'ANTES')"});
        other.Params = connection.Params;
        padrao.cds.AfterPost = ApplyAndRefresh(-1);
    }

    static QVariant Read(TSQLConnection& on, const QString& select) {
        TSQLQuery query(&on);
        query.SetSQL(select);
        query.Open();
        return query.Fields(0).Value();
    }

    QVariant Transaction() {
        return Read(connection, "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE");
    }
    QString CommittedValue() { return Read(other, "SELECT V FROM PADRAO WHERE ID = 1").toString(); }

    void ChangeValue(const QString& value) {
        padrao.cds.Open();
        padrao.cds.Edit();
        padrao.cds.FieldByName("V").SetAsString(value);
        padrao.cds.Post();
    }

    TSQLConnection other{QStringLiteral("other")};
    Triplet padrao{connection, "SELECT ID, V FROM PADRAO", "PADRAO"};
};

// Reads, the key lookup, the applied update and the refresh after it all run in one
// transaction, which the others see only once it is committed.
TEST_F(SharedTransaction, ReadsAndWritesShareOneTransactionUntilItIsCommitted) {
    TSharedTransaction shared({&connection, nullptr});
    const QVariant first = Transaction();
    ChangeValue("DEPOIS");
    EXPECT_EQ(padrao.cds.FieldByName("V").AsString(), "DEPOIS");
    EXPECT_EQ(Transaction(), first);
    EXPECT_EQ(CommittedValue(), "ANTES");

    shared.Commit();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(CommittedValue(), "DEPOIS");
    EXPECT_NE(Transaction(), first);
    EXPECT_NE(Transaction(), Transaction());
}

// A failure later on keeps what was written before it, as separate transactions would have.
TEST_F(SharedTransaction, LeftByAnExceptionWhatWasWrittenIsCommitted) {
    EXPECT_THROW(
        {
            TSharedTransaction shared({&connection});
            ChangeValue("DEPOIS");
            throw std::runtime_error("a later step fails");
        },
        std::runtime_error);
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(CommittedValue(), "DEPOIS");
}

// A transaction the caller started is the caller's to end.
TEST_F(SharedTransaction, ACallersTransactionIsLeftToTheCaller) {
    connection.StartTransaction();
    {
        TSharedTransaction shared({&connection});
        ChangeValue("DEPOIS");
        shared.Commit();
    }
    EXPECT_TRUE(connection.InTransaction());
    connection.Rollback();
    EXPECT_EQ(CommittedValue(), "ANTES");
}

// Ended on the way (a rule committing what it found running), the shared transaction is
// followed by another, which is the one committed at the end.
TEST_F(SharedTransaction, AfterACommitOnTheWayTheNextUseStartsAnother) {
    TSharedTransaction shared({&connection});
    ChangeValue("DEPOIS");
    connection.Commit();
    ChangeValue("DE NOVO");
    EXPECT_TRUE(connection.InTransaction());
    EXPECT_EQ(CommittedValue(), "DEPOIS");
    shared.Commit();
    EXPECT_EQ(CommittedValue(), "DE NOVO");
}

// Scopes nest: the rule that shares its own transaction inside a larger one leaves the commit
// to the outer scope.
TEST_F(SharedTransaction, AnInnerScopeLeavesTheCommitToTheOuterOne) {
    TSharedTransaction outer({&connection});
    const QVariant first = Transaction();
    {
        TSharedTransaction inner({&connection});
        ChangeValue("DEPOIS");
        inner.Commit();
    }
    EXPECT_EQ(Transaction(), first);
    EXPECT_EQ(CommittedValue(), "ANTES");
    outer.Commit();
    EXPECT_EQ(CommittedValue(), "DEPOIS");
}

// Whatever the prompt, it finds written what came before it: no row stays locked while the
// clerk reads it, and the work after it shares another transaction.
class PromptWitness : public Prompts {
  public:
    std::function<void()> OnShow;
    void ShowMessage(const QString&) override { OnShow(); }
    int MessageDlg(const QString&, MsgDlgType, MsgDlgButtons) override {
        OnShow();
        return mrYes;
    }
    int MessageBox(const QString&, const QString&, unsigned) override {
        OnShow();
        return IDOK;
    }
};

TEST_F(SharedTransaction, APromptFindsWhatCameBeforeItCommitted) {
    PromptWitness witness;
    const ScopedPrompts installed(witness);
    QStringList seen;
    witness.OnShow = [&] { seen << CommittedValue(); };
    TSharedTransaction shared({&connection});
    const std::vector<std::pair<QString, std::function<void()>>> prompts = {
        {"UM", [] { ShowMessage("Aguarde"); }},
        {"DOIS", [] { MessageDlg("Continua?", MsgDlgType::mtConfirmation, mbYes | mbNo); }},
        {"TRES", [] { MessageBox("Fim", "VELKORAN", MB_OK); }}};
    for (const auto& [value, prompt] : prompts) {
        ChangeValue(value);
        prompt();
        EXPECT_FALSE(connection.InTransaction());
    }
    EXPECT_EQ(seen, QStringList({"UM", "DOIS", "TRES"}));
    ChangeValue("DEPOIS");
    EXPECT_TRUE(connection.InTransaction());
    EXPECT_EQ(CommittedValue(), "TRES");
    shared.Commit();
    EXPECT_EQ(CommittedValue(), "DEPOIS");
}

// Nothing attaches before the first use: a database that cannot be attached fails at each use,
// where it would have failed without the shared transaction, and nothing is left to commit.
TEST_F(SharedTransaction, ADatabaseThatCannotBeAttachedFailsAtEachUse) {
    TSQLConnection missing(QStringLiteral("missing"));
    missing.Params = TSQLConnection::InterbaseParams(
        QStringLiteral(":C:\\velkoran\\bkpped\\velkoran.bd"), QStringLiteral("win1252"));
    TSharedTransaction shared({&missing});
    EXPECT_FALSE(missing.Connected());
    EXPECT_THROW(Read(missing, "SELECT 1 FROM RDB$DATABASE"), EDatabaseError);
    EXPECT_THROW(missing.Execute("DELETE FROM PADRAO"), EDatabaseError);
    EXPECT_NO_THROW(shared.Commit());
}

}  // namespace
}  // namespace velkoran
