/*
 * Builds the central data module and publishes it through DM before doing anything else. It
 * designs the three connections and every triplet, and sets up the legacy qryFormaFar query. It
 * then has ApplyOn apply changes on post, delete or close, and installs the module's own handlers
 * for the remaining events. Closing an order cascades: its handler closes the details, each of
 * which applies on its own close, and only then applies the order. The error handlers only report.
 * BindCentralRules and DataModuleCreate run last, once every handler is in place.
 */
#include "data/modules/tdm.h"

#include "data/modules/connection_setup.h"
#include "data/rules/central_rules.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"

namespace velkoran {

// Null until a TDM is built and again once that TDM is destroyed. The constructor sets it first,
// so DM already points at the module when BindCentralRules and DataModuleCreate run.
TDM* DM = nullptr;

TDM::TDM(const DatabaseServers& servers) {
    DM = this;
    // Only SQLConnection1 is later re-pointed by DataModuleCreate; sqlconECFATS and
    // SQLConnectionTutorial keep the paths given here.
    DesignConnection(SQLConnection1,
                     {"SQLConnection1", "VELKORAN", "C:\\VELKORAN\\DADOS\\VELKORAN.BD", "", false});
    DesignConnection(sqlconECFATS,
                     {"sqlconECFATS", "VlkrDados", "c:\\velkoran\\dados\\velkoran.bd", ""});
    DesignConnection(SQLConnectionTutorial,
                     {"SQLConnectionTutorial", "IBConnection", "C:\\VELKORAN\\TUTORIAL.BD", ""});
    for (const Triplet& triplet : Triplets())
        DesignTriplet("TDM", triplet);
    // The three fields added below must all be columns of formafar; had none been added, every
    // column of the table would become a field.
    qryFormaFar.DatabaseName = QStringLiteral("VLKRDADOS");
    qryFormaFar.TableName = QStringLiteral("formafar.DB");
    qryFormaFar.OrderBy = QStringLiteral("FORMAFARMA");
    qryFormaFar.AddField({"FormaFarma", TFieldType::ftString, 15});
    qryFormaFar.AddField({"CustoFixo", TFieldType::ftFloat});
    qryFormaFar.AddField({"Validade", TFieldType::ftString, 20});
    // These six apply with 0 after both a post and a delete. PEDIDOS, CONTASPR and CLIENTES get
    // only the delete from ApplyOn, because their post goes to the handlers assigned further down.
    for (TClientDataSet* dataSet : {&PEDIFORM, &COMPEDID, &ENTREGAR, &ITENS, &MEDICOS, &COMPONEN})
        ApplyOn(*dataSet, 0, kAfterPost | kAfterDelete);
    // Movest and EstLote apply only after a post.
    ApplyOn(Movest, 0, kAfterPost);
    ApplyOn(EstLote, 0, kAfterPost);
    ApplyOn(PEDIDOS, 0, kAfterDelete);
    ApplyOn(CONTASPR, 0, kAfterDelete);
    ApplyOn(CLIENTES, 0, kAfterDelete);
    // The three details apply on their own close. So closing PEDIDOS closes PEDIFORM, which
    // applies and closes COMPEDID, which applies too. ITENS and ENTREGAR then close and apply, and
    // only after that does PEDIDOS apply.
    ApplyOn(COMPEDID, 0, kBeforeClose);
    ApplyOn(ENTREGAR, 0, kBeforeClose);
    ApplyOn(ITENS, 0, kBeforeClose);
    for (TClientDataSet* dataSet : {&cdsConfig, &DescPCla, &Estacoes})
        ApplyOn(*dataSet, -1, kAfterPost);
    ApplyOn(Parcelas, -1, kAfterPost | kAfterDelete);
    ApplyOn(Tutorial, -1, kAfterPost | kAfterDelete);
    // Each event assigned here is one not requested from ApplyOn for that dataset, so the two ways
    // of hooking never name the same event.
    PEDIDOS.AfterPost = [this](TClientDataSet& dataSet) { PEDIDOSAfterPost(dataSet); };
    PEDIDOS.BeforeClose = [this](TClientDataSet& dataSet) { PEDIDOSBeforeClose(dataSet); };
    PEDIFORM.BeforeClose = [this](TClientDataSet& dataSet) { PEDIFORMBeforeClose(dataSet); };
    CONTASPR.AfterPost = [this](TClientDataSet& dataSet) { CONTASPRAfterPost(dataSet); };
    CLIENTES.AfterPost = [this](TClientDataSet& dataSet) { CLIENTESAfterPost(dataSet); };
    cds_ConfigServidor.AfterPost = [this](TClientDataSet& dataSet) {
        cds_ConfigServidorAfterPost(dataSet);
    };
    Formulas.BeforeClose = [this](TClientDataSet& dataSet) { FormulasBeforeClose(dataSet); };
    // The error handlers below only show a message; they leave the action arguments as they were
    // passed.
    PEDIDOS.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                                 TDataAction& action) { PEDIDOSPostError(dataSet, error, action); };
    PEDIDOS.OnReconcileError = [this](TClientDataSet& dataSet, EReconcileError& error,
                                      TUpdateKind kind, TReconcileAction& action) {
        PEDIDOSReconcileError(dataSet, error, kind, action);
    };
    PEDIFORM.OnReconcileError = [this](TClientDataSet& dataSet, EReconcileError& error,
                                       TUpdateKind kind, TReconcileAction& action) {
        PEDIFORMReconcileError(dataSet, error, kind, action);
    };
    Movest.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                                TDataAction& action) { MovestPostError(dataSet, error, action); };
    Movest.OnReconcileError = [this](TClientDataSet& dataSet, EReconcileError& error,
                                     TUpdateKind kind, TReconcileAction& action) {
        MovestReconcileError(dataSet, error, kind, action);
    };
    EstLote.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                                 TDataAction& action) { EstLotePostError(dataSet, error, action); };
    cdsConfig.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                                   TDataAction& action) {
        cdsConfigPostError(dataSet, error, action);
    };
    // Bound after every handler above is set, and before DataModuleCreate points SQLConnection1 at
    // the server.
    BindCentralRules(*this);
    DataModuleCreate(servers);
}

// Clears DM only while it still points here, so destroying an older module never clears the
// pointer to a newer one.
TDM::~TDM() {
    if (DM == this)
        DM = nullptr;
}

// Each entry groups an SQL dataset, its provider, the client dataset fed by it and its data
// source; the vector is built anew on each call.
std::vector<Triplet> TDM::Triplets() {
    return {{&SQLDS_Pedidos, &DSP_PEDIDOS, &PEDIDOS, &DS_PEDIDOS},
            {&SQLDS_Pediform, &DSP_PEDIFORM, &PEDIFORM, &DS_PEDIFORM},
            {&SQLDS_Compedid, &DSP_COMPEDID, &COMPEDID, &DS_COMPEDID},
            {&SQLDS_Compedid_PESQ, &DSP_COMPEDID_PESQ, &COMPEDID_PESQ, &DS_COMPEDID_PESQ},
            {&SQLDS_Entregar, &DSP_ENTREGAR, &ENTREGAR, &DS_ENTREGAR},
            {&SQLDS_ContasPR, &DSP_CONTASPR, &CONTASPR, &DS_CONTASPR},
            {&SQLDS_Clientes, &DSP_CLIENTES, &CLIENTES, &DS_CLIENTES},
            {&SQLDS_Medicos, &DSP_MEDICOS, &MEDICOS, &DS_MEDICOS},
            {&SQLDS_Itens, &DSP_ITENS, &ITENS, &DS_ITENS},
            {&sqlds_ItensPesq, &DSP_ItensPesq, &ItensPesq, &DS_ItensPesq},
            {&SQLDS_Movest, &DSP_Movest, &Movest, &DS_Movest},
            {&SQLDS_EstLote, &DSP_EstLote, &EstLote, &DS_ESTLOTE},
            {&SQLDS_Estoq, &DSP_Estoq, &Estoq, &DS_Estoq},
            {&sqldsConfig, &DSP_cdsConfig, &cdsConfig, &DS_cdsConfig},
            {&sqlds_ConfigServidor, &DSP_cds_ConfigServidor, &cds_ConfigServidor,
             &DS_cds_ConfigServidor},
            {&SQLDS_Tutorial, &DSP_Tutorial, &Tutorial, &DS_Tutorial},
            {&SQLDS_Formulas, &DSP_Formulas, &Formulas, &DS_Formulas},
            {&SQLDS_CompForm, &DSP_CompForm, &CompForm, &DS_CompForm},
            {&SQLDS_Componen, &DSP_COMPONEN, &COMPONEN, &DS_COMPONEN},
            {&SQLDS_Similar, &DSP_Similar, &Similar, &DS_Similar},
            {&SQLDS_Usuarios, &DSP_Usuarios, &Usuarios, &DS_Usuarios},
            {&SQLDS_Estacoes, &DSP_Estacoes, &Estacoes, &DS_Estacoes},
            {&SQLDS_ECFS, &DSP_ECFS, &ECFS, &DS_ECFS},
            {&SQLDS_Parcelas, &DSP_Parcelas, &Parcelas, &DS_Parcelas},
            {&SQLDS_DescPCla, &DSP_DescPCla, &DescPCla, &DS_DescPCla}};
}

// Only SQLConnection1 is pointed here; nothing is opened.
void TDM::DataModuleCreate(const DatabaseServers& servers) {
    PointAtServer(SQLConnection1, servers.central, kCentralPath);
}

// The provider re-reads every row, so the posted row is current afterwards.
void TDM::PEDIDOSAfterPost(TClientDataSet& dataSet) {
    ApplyAndRefresh(-1)(dataSet);
}

// The order's details close with it. A failing apply must not keep the order open, but the
// user is told, so that an edit that could not be saved does not vanish unseen.
void TDM::PEDIDOSBeforeClose(TClientDataSet& dataSet) {
    // Closed before the apply below, so the details' close-time applies run before the order's.
    PEDIFORM.Close();
    ITENS.Close();
    ENTREGAR.Close();
    ApplyAndRefreshTellingErrors(dataSet, 0);
}

void TDM::PEDIFORMBeforeClose(TClientDataSet& dataSet) {
    // Unlike the order, which closes its details first, PEDIFORM applies before COMPEDID closes
    // and applies its own changes.
    ApplyAndRefresh(0)(dataSet);
    COMPEDID.Close();
}

void TDM::CONTASPRAfterPost(TClientDataSet& dataSet) {
    ApplyAndRefresh(0)(dataSet);
    // Set only after ApplyAndRefresh returns, so an apply that throws leaves the flag unchanged.
    WorkArea().OrderChanged = true;
}

// A health unit saved without a name is taken out again.
void TDM::CLIENTESAfterPost(TClientDataSet& dataSet) {
    // ApplyClients runs whether or not the row was removed.
    if (dataSet.FieldByName("NOME").AsString().isEmpty())
        dataSet.Delete();
    ApplyClients(*this, dataSet);
}

void TDM::cds_ConfigServidorAfterPost(TClientDataSet& dataSet) {
    // Applies with -1 and, unlike the PEDIDOS post, without a refresh.
    dataSet.ApplyUpdates(-1);
}

void TDM::FormulasBeforeClose(TClientDataSet&) {
    // Nothing of Formulas is applied here; only CompForm is closed with it.
    CompForm.Close();
}

void TDM::PEDIDOSPostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    ShowMessage("Pedidos.Post erro: " + error.Message());
}

void TDM::PEDIDOSReconcileError(TClientDataSet&, EReconcileError& error, TUpdateKind,
                                TReconcileAction&) {
    // Message and class name go in one box, joined by a carriage return.
    ShowMessage("PEDIDOSReconcileError: " + error.Message() + "\rClasse: " + error.ClassName());
}

void TDM::PEDIFORMReconcileError(TClientDataSet&, EReconcileError& error, TUpdateKind,
                                 TReconcileAction&) {
    // Two boxes in turn: the message, then the error's class name.
    ShowMessage(error.Message());
    ShowMessage(error.ClassName());
}

void TDM::MovestPostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    ShowMessage("Post erro: " + error.Message());
}

void TDM::MovestReconcileError(TClientDataSet&, EReconcileError& error, TUpdateKind,
                               TReconcileAction&) {
    ShowMessage("Reconcile erro: " + error.Message());
}

void TDM::EstLotePostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    ShowMessage("Erro no Post do ESTLOTE: " + error.Message());
}

void TDM::cdsConfigPostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    // Shows the bare message, with no prefix, unlike the other post-error handlers.
    ShowMessage(error.Message());
}

}  // namespace velkoran
