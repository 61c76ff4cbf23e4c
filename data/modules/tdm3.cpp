/*
 * Builds the orders module: two connections, nine dataset triplets designed from the catalog and
 * one lone SQL dataset, then wires apply-and-refresh, error and open handlers before pointing the
 * backup connection at its server. The order datasets live on SQLConnection1 and the pre-sale sets
 * on Brondessa, which connects only when one of those sets first opens. Closing PEDIDOS closes its
 * four detail sets first, so each applies its own changes before the orders do. The global DM3
 * points at the module from the constructor's first step until its destructor.
 */
#include "data/modules/tdm3.h"

#include "data/modules/connection_setup.h"
#include "platform/prompts.h"

namespace velkoran {

TDM3* DM3 = nullptr;

TDM3::TDM3(const DatabaseServers& servers) {
    DM3 = this;
    DesignConnection(SQLConnection1,
                     {"SQLConnection1", "BkpPed", "c:\\velkoran\\BkpPed\\velkoran.bd", ""});
    DesignConnection(Brondessa,
                     {"Brondessa", "VlkrDados", "c:\\velkoran\\dados\\velkoran.bd", "win1252"});
    for (const Triplet& triplet : Triplets())
        DesignTriplet("TDM3", triplet);
    DesignSqlDataSet("TDM3", sqlSIGN);
    for (TClientDataSet* dataSet :
         {&PEDIDOS, &COMPEDID, &ENTREGAR, &ITENS, &CabDAV, &ItensDAV, &RelacaoDAV, &ClientesDAV})
        ApplyOn(*dataSet, -1, kAfterPost | kAfterDelete | kBeforeClose);
    // PEDIFORM applies on post and on close, but not after a delete.
    ApplyOn(PEDIFORM, -1, kAfterPost | kBeforeClose);
    // Must follow the ApplyOn loop above, which gave PEDIDOS a plain apply on close; this replaces
    // it with the handler that closes the details first.
    PEDIDOS.BeforeClose = [this](TClientDataSet& dataSet) { PEDIDOSBeforeClose(dataSet); };
    PEDIDOS.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                                 TDataAction& action) { PEDIDOSPostError(dataSet, error, action); };
    PEDIFORM.OnReconcileError = [this](TClientDataSet& dataSet, EReconcileError& error,
                                       TUpdateKind kind, TReconcileAction& action) {
        PEDIFORMReconcileError(dataSet, error, kind, action);
    };
    ITENS.OnPostError = [this](TClientDataSet& dataSet, EDatabaseError& error,
                               TDataAction& action) { ITENSPostError(dataSet, error, action); };
    // The local connection opens with the first dataset opened on it.
    for (TClientDataSet* dataSet : {&CabDAV, &ItensDAV, &RelacaoDAV, &ClientesDAV})
        dataSet->BeforeOpen = [this](TClientDataSet&) { ConnectBrondessa(); };
    DataModuleCreate(servers);
}

TDM3::~TDM3() {
    // Clears the global only while it still names this module, so a newer module's pointer
    // survives.
    if (DM3 == this)
        DM3 = nullptr;
}

std::vector<Triplet> TDM3::Triplets() {
    return {{&SQLDS_Pedidos, &DSP_PEDIDOS, &PEDIDOS, &DS_PEDIDOS},
            {&SQLDS_Pediform, &DSP_PEDIFORM, &PEDIFORM, &DS_PEDIFORM},
            {&SQLDS_Compedid, &DSP_COMPEDID, &COMPEDID, &DS_COMPEDID},
            {&SQLDS_Entregar, &DSP_ENTREGAR, &ENTREGAR, &DS_ENTREGAR},
            {&SQLDS_Itens, &DSP_ITENS, &ITENS, &DS_ITENS},
            {&SQLDS_CabDAV, &DSP_CabDAV, &CabDAV, &DS_CabDAV},
            {&SQLDS_ItensDAV, &DSP_ItensDAV, &ItensDAV, &DS_ItensDAV},
            {&SQLDS_RelacaoDAV, &DSP_RelacaoDAV, &RelacaoDAV, &DS_RelacaoDAV},
            {&SQLDS_ClientesDAV, &DSP_ClientesDAV, &ClientesDAV, &DS_ClientesDAV}};
}

void TDM3::DataModuleCreate(const DatabaseServers& servers) {
    PointAtServer(SQLConnection1, servers.backup, kBackupPath);
}

void TDM3::ConnectBrondessa() {
    // Later opens of a pre-sale set return here, so SIGN runs once per connect.
    if (Brondessa.Connected())
        return;
    Brondessa.Open();
    BrondessaAfterConnect();
}

void TDM3::BrondessaAfterConnect() {
    // Opening and then closing at once runs the dataset's command and keeps no rows.
    sqlSIGN.Open();
    sqlSIGN.Close();
}

void TDM3::PEDIDOSBeforeClose(TClientDataSet& dataSet) {
    PEDIFORM.Close();
    COMPEDID.Close();
    ITENS.Close();
    ENTREGAR.Close();
    // ApplyAndRefresh returns the handler, which is called here on PEDIDOS itself.
    ApplyAndRefresh(-1)(dataSet);
}

void TDM3::PEDIDOSPostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    ShowMessage(error.Message());
}

void TDM3::PEDIFORMReconcileError(TClientDataSet&, EReconcileError& error, TUpdateKind,
                                  TReconcileAction&) {
    ShowMessage(error.Message());
    // The action is left as it was passed in, so the default reconcile action stands after both
    // messages.
    ShowMessage(error.ClassName());
}

void TDM3::ITENSPostError(TClientDataSet&, EDatabaseError& error, TDataAction&) {
    ShowMessage(error.Message());
}

}  // namespace velkoran
