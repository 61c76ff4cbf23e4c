/*
 * Tests the five data modules on fresh databases built by ModuleTest. It checks that every dataset
 * opens and matches the schema catalog, and how the modules behave when records are posted,
 * deleted, closed or refused. Each test seeds the rows it needs through CreateModules and drives
 * the client datasets directly. It then checks the databases with Count, which uses its own
 * connection and so sees only what the modules wrote to the server. The fixture records prompts
 * and order-screen calls, so tests compare what the user would have been shown.
 */
#include "data/rules/work_area_state.h"
#include "data/schema/catalog.h"
#include "tests/integration/data/module_fixture.h"

#include <QDate>

using namespace velkoran;
using namespace velkoran::schema;
using velkoran::testing::ModuleTest;

namespace {

// Holds one module's name, as the catalog keys it, with the triplets that module reports.
struct ModuleTriplets {
    const char* module;
    std::vector<Triplet> triplets;
};

// Gives the dataset's field names in field order, for comparing with the catalog's list.
QStringList FieldNames(const TDataSet& dataSet) {
    QStringList names;
    for (int i = 0; i < dataSet.FieldCount(); ++i)
        names << dataSet.Fields(i).FieldName();
    return names;
}

QStringList CatalogNames(const Reading& reading) {
    QStringList names;
    for (const Field& field : FieldsOf(reading))
        names << QLatin1String(field.column.name);
    return names;
}

}  // namespace

// Every dataset opens with its designed text on a schema made from the catalog, and its
// fields are the catalog's, in order, with the catalog's key flags.
TEST_F(ModuleTest, EveryDatasetOfEveryModuleOpensOnAFreshSchema) {
    CreateModules();
    // The names are the catalog's module keys. ReadingOf finds each dataset's entry by module and
    // by the name of its SQL dataset.
    const ModuleTriplets modules[] = {
        {"TDM5", dm5_->Triplets()}, {"TDM4", dm4_->Triplets()}, {"TDM", dm_->Triplets()},
        {"TDM2", dm2_->Triplets()}, {"TDM3", dm3_->Triplets()},
    };
    int opened = 0;
    for (const ModuleTriplets& module : modules) {
        for (const Triplet& triplet : module.triplets) {
            SCOPED_TRACE(std::string(module.module) + "." + triplet.sql->Name.toStdString());
            const Reading& reading = ReadingOf(module.module, triplet.sql->Name);
            // Opening the client runs the designed text on the fresh schema. A throw here means
            // the text names something the schema lacks.
            ASSERT_NO_THROW(triplet.client->Open());
            EXPECT_EQ(FieldNames(*triplet.client), CatalogNames(reading));
            const std::vector<Field> fields = FieldsOf(reading);
            for (int i = 0; i < triplet.client->FieldCount(); ++i) {
                // Key flags are checked on the SQL dataset, field i against catalog field i. The
                // name comparison above has already checked that their order agrees.
                EXPECT_EQ((triplet.sql->Fields(i).ProviderFlags() & pfInKey) != 0, fields[i].inKey)
                    << fields[i].column.name;
            }
            // The triplet's source must point at its own client dataset.
            EXPECT_EQ(triplet.source->DataSet(), triplet.client);
            triplet.client->Close();
            ++opened;
        }
    }
    // This is the total over all five modules, so adding or dropping a dataset in any module
    // changes it.
    EXPECT_EQ(opened, 60);
    // SIGN, opened through its own dataset, answers 0.
    ASSERT_NO_THROW(dm3_->sqlSIGN.Open());
    EXPECT_EQ(dm3_->sqlSIGN.FieldByName("RETORNO").AsInteger(), 0);
    dm3_->sqlSIGN.Close();
}

TEST_F(ModuleTest, AppendingASecondCompanyRecordLeavesTheFirst) {
    CreateModules(
        {{"DADOSGER", kCentral, {{"FIRMA", "FARMACIA MODELO LTDA"}, {"CNPJ", "11222333000181"}}}});
    TClientDataSet& company = dm5_->DadosGer;
    company.Open();
    // A second append posts without error but leaves the first record current and the table at one
    // row, both in the dataset and on the server.
    company.Append();
    company.FieldByName("FIRMA").SetAsString("OUTRA FARMACIA");
    company.Post();
    EXPECT_EQ(company.RecordCount(), 1);
    EXPECT_EQ(company.FieldByName("FIRMA").AsString(), "FARMACIA MODELO LTDA");
    company.Close();
    EXPECT_EQ(Count(kCentral, "select count(*) from DADOSGER"), 1);
    EXPECT_EQ(Count(kCentral, "select count(*) from DADOSGER where FIRMA = 'FARMACIA MODELO LTDA'"),
              1);
}

// SIGN runs once for every connection of the local database, however many datasets open on
// it, and its dataset is left closed.
TEST_F(ModuleTest, ConnectingTheLocalDatabaseRunsSignOnce) {
    CreateModules();
    try {
        // SIGNLOG is made for this test only. The procedure is then replaced so that every run of
        // SIGN leaves one row before returning its argument.
        Execute(kLocal, "CREATE TABLE SIGNLOG (RODADA SMALLINT)");
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString();
    }
    Execute(kLocal,
            "CREATE OR ALTER PROCEDURE SIGN (ARGUMENTO SMALLINT) RETURNS (RETORNO SMALLINT) "
            "AS BEGIN INSERT INTO SIGNLOG VALUES (1); RETORNO = ARGUMENTO; "
            "SUSPEND; END");
    // Two datasets opened on the same connection must log a single run.
    dm3_->CabDAV.Open();
    dm3_->ItensDAV.Open();
    EXPECT_FALSE(dm3_->sqlSIGN.Active());
    EXPECT_TRUE(dm3_->Brondessa.Connected());
    dm3_->CabDAV.Close();
    dm3_->ItensDAV.Close();
    // Closing the connection ends that session, so the next dataset opens a new one and SIGN runs
    // again.
    dm3_->Brondessa.Close();
    EXPECT_EQ(Count(kLocal, "select count(*) from SIGNLOG"), 1);

    dm3_->RelacaoDAV.Open();
    dm3_->RelacaoDAV.Close();
    dm3_->Brondessa.Close();
    EXPECT_EQ(Count(kLocal, "select count(*) from SIGNLOG"), 2);

    // Connecting with no dataset opened also runs SIGN.
    dm3_->Brondessa.Open();
    EXPECT_FALSE(dm3_->sqlSIGN.Active());
    EXPECT_EQ(Count(kLocal, "select count(*) from SIGNLOG"), 3);
}

TEST_F(ModuleTest, AMasterClosesItsDetailsBeforeItCloses) {
    CreateModules();
    struct Case {
        const char* master;
        TClientDataSet* dataSet;
        std::vector<TClientDataSet*> details;
    };
    const Case cases[] = {
        {"TDM.PEDIDOS", &dm_->PEDIDOS, {&dm_->PEDIFORM, &dm_->ITENS, &dm_->ENTREGAR}},
        {"TDM.PEDIFORM", &dm_->PEDIFORM, {&dm_->COMPEDID}},
        {"TDM.Formulas", &dm_->Formulas, {&dm_->CompForm}},
        {"TDM2.PEDIDOS", &dm2_->PEDIDOS, {&dm2_->ENTREGAR}},
        {"TDM3.PEDIDOS",
         &dm3_->PEDIDOS,
         {&dm3_->PEDIFORM, &dm3_->COMPEDID, &dm3_->ITENS, &dm3_->ENTREGAR}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        // Each case opens the master first, then its details, and then closes only the master.
        c.dataSet->Open();
        for (TClientDataSet* detail : c.details)
            detail->Open();
        c.dataSet->Close();
        EXPECT_FALSE(c.dataSet->Active());
        for (TClientDataSet* detail : c.details)
            EXPECT_FALSE(detail->Active()) << detail->Name.toStdString();
    }
    // A detail closes alone and leaves its master open.
    dm2_->PEDIDOS.Open();
    dm2_->ENTREGAR.Open();
    dm2_->ENTREGAR.Close();
    EXPECT_TRUE(dm2_->PEDIDOS.Active());
    // None of these closes shows a prompt.
    EXPECT_TRUE(prompts_.texts().isEmpty());
}

// Each handler shows its own text through the prompts and leaves the framework's action as
// it was, so a failed post is still raised afterwards.
TEST_F(ModuleTest, ErrorHandlersShowTheirTexts) {
    CreateModules();
    struct PostCase {
        const char* name;
        TClientDataSet* dataSet;
        QStringList texts;
    };
    const PostCase posts[] = {
        {"TDM.PEDIDOS", &dm_->PEDIDOS, {"Pedidos.Post erro: falha"}},
        {"TDM.Movest", &dm_->Movest, {"Post erro: falha"}},
        {"TDM.EstLote", &dm_->EstLote, {"Erro no Post do ESTLOTE: falha"}},
        {"TDM.cdsConfig", &dm_->cdsConfig, {"falha"}},
        {"TDM3.PEDIDOS", &dm3_->PEDIDOS, {"falha"}},
        {"TDM3.ITENS", &dm3_->ITENS, {"falha"}},
    };
    for (const PostCase& c : posts) {
        SCOPED_TRACE(c.name);
        const int before = prompts_.texts().size();
        // Handlers are called directly with a made-up error and daFail. Counting texts before each
        // call lets the check see only what that handler added.
        EDatabaseError error("falha");
        TDataAction action = TDataAction::daFail;
        ASSERT_TRUE(c.dataSet->OnPostError);
        c.dataSet->OnPostError(*c.dataSet, error, action);
        EXPECT_EQ(action, TDataAction::daFail);
        EXPECT_EQ(prompts_.texts().mid(before), c.texts);
    }
    // TDM2's order dataset has no post-error handler at all.
    EXPECT_FALSE(dm2_->PEDIDOS.OnPostError);

    struct ReconcileCase {
        const char* name;
        TClientDataSet* dataSet;
        QStringList texts;
    };
    // Some handlers put message and class into one prompt joined by a carriage return; others show
    // them as two prompts.
    const ReconcileCase reconciles[] = {
        {"TDM.PEDIDOS", &dm_->PEDIDOS, {"PEDIDOSReconcileError: falha\rClasse: EReconcileError"}},
        {"TDM.PEDIFORM", &dm_->PEDIFORM, {"falha", "EReconcileError"}},
        {"TDM.Movest", &dm_->Movest, {"Reconcile erro: falha"}},
        {"TDM3.PEDIFORM", &dm3_->PEDIFORM, {"falha", "EReconcileError"}},
    };
    for (const ReconcileCase& c : reconciles) {
        SCOPED_TRACE(c.name);
        const int before = prompts_.texts().size();
        EReconcileError error("falha");
        TReconcileAction action = TReconcileAction::raSkip;
        ASSERT_TRUE(c.dataSet->OnReconcileError);
        c.dataSet->OnReconcileError(*c.dataSet, error, TUpdateKind::ukModify, action);
        EXPECT_EQ(action, TReconcileAction::raSkip);
        EXPECT_EQ(prompts_.texts().mid(before), c.texts);
    }

    // A real failing post: the batch's required description.
    const int before = prompts_.texts().size();
    // Only LOTE is set, so the server refuses the post. The handler's prompt must carry the same
    // message as the exception that still reaches the test.
    dm_->EstLote.Open();
    dm_->EstLote.Append();
    dm_->EstLote.FieldByName("LOTE").SetAsString("L1");
    try {
        dm_->EstLote.Post();
        ADD_FAILURE() << "the post went through";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(prompts_.texts().mid(before),
                  QStringList{"Erro no Post do ESTLOTE: " + error.Message()});
    }
    // Cancel drops the unposted record so the dataset is left browsing.
    dm_->EstLote.Cancel();
}

TEST_F(ModuleTest, AHealthUnitSavedWithoutANameIsTakenOutAgain) {
    CreateModules();
    TClientDataSet& clients = dm_->CLIENTES;
    clients.Open();
    // Two health units of type 5 are posted, the second with an empty name. After closing, the
    // server holds only the named one.
    for (const auto& [code, name] : {std::pair{1, "UBS CENTRO"}, std::pair{2, ""}}) {
        clients.Append();
        clients.FieldByName("ESTACAO").SetAsString("01");
        clients.FieldByName("CODIGO").SetAsInteger(code);
        clients.FieldByName("NOME").SetAsString(name);
        clients.FieldByName("TIPO").SetAsInteger(5);
        clients.Post();
    }
    clients.Close();
    EXPECT_EQ(Count(kCentral, "select count(*) from CLIENTES where CODIGO = 1"), 1);
    EXPECT_EQ(Count(kCentral, "select count(*) from CLIENTES where CODIGO = 2"), 0);
}

// What the order screen hears from the modules: a posted receivable, delivery or item marks
// the order changed; editing an item marks its header changed.
TEST_F(ModuleTest, PostsTellTheOrderScreen) {
    // Order 8 of station 01 exists, so the rows posted below belong to a real order.
    CreateModules({{"PEDIDOS", kInterface, {{"ESTACAO", "01"}, {"NPEDIDO", 8}}}});
    struct Case {
        const char* name;
        TClientDataSet* dataSet;
        std::vector<std::pair<const char*, QVariant>> values;
    };
    const Case cases[] = {
        {"TDM.CONTASPR", &dm_->CONTASPR, {{"CODIGOCPR", 1}, {"ESTACAO", "01"}}},
        {"TDM2.ENTREGAR", &dm2_->ENTREGAR, {{"ESTACAO", "01"}, {"PEDIDO", 8}}},
        {"TDM2.ITENS",
         &dm2_->ITENS,
         {{"ESTACAO", "01"}, {"NPEDIDO", 8}, {"CODPROD", "7891"}, {"NUMLOTEMEDICAM", "."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.dataSet->Open();
        c.dataSet->Append();
        for (const auto& [field, value] : c.values)
            c.dataSet->FieldByName(field).SetValue(value);
        // Recorded calls and both flags are reset just before Post, so only what Post itself does
        // is measured.
        screen_.calls.clear();
        WorkArea().OrderChanged = false;
        WorkArea().HeaderChanged = false;
        c.dataSet->Post();
        // The modules only set the work-area flags; they make no call on the order screen.
        EXPECT_TRUE(screen_.calls.isEmpty());
        EXPECT_TRUE(WorkArea().OrderChanged);
        EXPECT_FALSE(WorkArea().HeaderChanged);
        // A change count of 0 shows the post was applied to the server at once rather than kept
        // pending.
        EXPECT_EQ(c.dataSet->ChangeCount(), 0);
    }
    screen_.calls.clear();
    WorkArea().OrderChanged = false;
    // Only OrderChanged is reset here. HeaderChanged is still false from the last loop pass, so
    // Edit alone must set it.
    dm2_->ITENS.Edit();
    EXPECT_TRUE(screen_.calls.isEmpty());
    EXPECT_TRUE(WorkArea().HeaderChanged);
    EXPECT_FALSE(WorkArea().OrderChanged);
    dm2_->ITENS.Cancel();
    // After Cancel, the server holds the ITENS row posted in the loop and no other.
    EXPECT_EQ(Count(kInterface, "select count(*) from ITENS"), 1);
}

// Closing the items must not stop on a change the server refused, but the clerk is told.
TEST_F(ModuleTest, ItemsCloseShowingWhatCouldNotBeSaved) {
    CreateModules(
        {{"ITENS",
          kInterface,
          {{"ESTACAO", "01"}, {"NPEDIDO", 8}, {"CODPROD", "7891"}, {"NUMLOTEMEDICAM", "."}}}});
    TClientDataSet& items = dm2_->ITENS;
    // The SQL dataset reads only station 02, so the seeded item of station 01 is not loaded.
    // Appending the same values then makes the server refuse the post.
    items.CommandText.clear();
    dm2_->SQLDS_Itens.SetCommandText(DesignedText(ReadingOf("TDM2", "SQLDS_Itens")) +
                                     " where ESTACAO = '02'");
    items.Open();
    items.Append();
    for (const auto& [field, value] : {std::pair<const char*, QVariant>{"ESTACAO", "01"},
                                       {"NPEDIDO", 8},
                                       {"CODPROD", "7891"},
                                       {"NUMLOTEMEDICAM", "."}})
        items.FieldByName(field).SetValue(value);
    EXPECT_THROW(items.Post(), EDatabaseError);
    const int before = prompts_.texts().size();
    // Close still succeeds with that refused change pending, and adds exactly one non-empty
    // prompt.
    EXPECT_NO_THROW(items.Close());
    EXPECT_FALSE(items.Active());
    ASSERT_EQ(prompts_.texts().size(), before + 1);
    EXPECT_FALSE(prompts_.texts().last().isEmpty());
}

// A table without a key is changed by all the row's original values, one row at a time: two
// identical rows never change or vanish together.
TEST_F(ModuleTest, AKeylessRowIsChangedAlone) {
    // Each seed row is given twice, so both tables start with two identical rows.
    const SeedRow defaults{
        "PADRAO", kInterface, {{"RECEBIDOPOR", "MARIA"}, {"TIPOPEDIDO", "Pedido"}}};
    const SeedRow company{"DADOSGER", kCentral, {{"FIRMA", "FARMACIA MODELO LTDA"}}};
    CreateModules({defaults, defaults, company, company});
    TClientDataSet& padrao = dm2_->Padrao;
    padrao.Open();
    ASSERT_EQ(padrao.RecordCount(), 2);
    // The edit must reach only one of the two identical rows, leaving the other with its old
    // value.
    padrao.Edit();
    padrao.FieldByName("TIPOPEDIDO").SetAsString(QString::fromUtf8("Orçam"));
    padrao.Post();
    padrao.Close();
    EXPECT_EQ(Count(kInterface, "select count(*) from PADRAO where TIPOPEDIDO = 'Pedido'"), 1);

    TClientDataSet& dadosGer = dm5_->DadosGer;
    dadosGer.Open();
    // Deleting the last company row must remove only one of the two identical ones.
    dadosGer.Last();
    dadosGer.Delete();
    dadosGer.Close();
    EXPECT_EQ(Count(kCentral, "select count(*) from DADOSGER"), 1);
}

// The stock query of the order screen joins the batches with their products; every column it
// names is on the central server.
TEST_F(ModuleTest, TheStockListOfTheOrderScreenOpens) {
    CreateModules({{"COMPONEN", kCentral, {{"CODIGO", "7891"}, {"DESCONTO", 5.0}}},
                   {"ESTLOTE",
                    kCentral,
                    {{"DESCRICAO", "DIPIRONA"},
                     {"LOTE", "L1"},
                     {"FORNECEDOR", "F"},
                     {"CODIGO", "7891"},
                     {"LABORATORIO", "Almoxarifado"}}}});
    // Columns are qualified by alias, A for batches and B for products, so opening fails if any of
    // them is missing from the central schema.
    const QString camposEstoq =
        "A.DESCRICAO, A.LOTE, A.FORNECEDOR, A.CODIGO, A.SALDOCORRENTE, A.CODIGOEAN, "
        "A.FABRICANTE, A.VALIDADE, A.SITUACAO, A.LABORATORIO, B.DESCONTO, B.DENSIDADE, "
        "B.GRUPO, B.UNID, B.UNID_VENDA, B.CUSTOUNITR, B.DIVISORUNID, B.PRECOR, B.CONTROLADA";
    dm_->SQLDS_Estoq.SetCommandText("Select " + camposEstoq +
                                    " from ESTLOTE A, COMPONEN B where A.CODIGO = B.CODIGO");
    dm_->Estoq.Open();
    // The one seeded batch joins with the one seeded product on CODIGO, giving a single row.
    ASSERT_EQ(dm_->Estoq.RecordCount(), 1);
    EXPECT_EQ(dm_->Estoq.FieldByName("DESCRICAO").AsString(), "DIPIRONA");
    dm_->Estoq.Close();
}
