#include "data/modules/tdm2.h"

#include "data/modules/connection_setup.h"
#include "data/rules/work_area_items.h"
#include "data/rules/work_area_orders.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"

namespace velkoran {

TDM2* DM2 = nullptr;

TDM2::TDM2(const DatabaseServers& servers) {
    DM2 = this;
    DesignConnection(SQLConnection1,
                     {"SQLConnection1", "IBConnection", "c:\\velkoran\\dados\\velkoran.bd", ""});
    for (const Triplet& triplet : Triplets())
        DesignTriplet("TDM2", triplet);
    for (TClientDataSet* dataSet : {&Cores, &Config, &Padrao})
        ApplyOn(*dataSet, -1, kAfterPost);
    for (TClientDataSet* dataSet : {&PEDIDOS, &ENTREGAR, &ITENS})
        ApplyOn(*dataSet, -1, kAfterDelete);
    ApplyOn(ENTREGAR, -1, kBeforeClose);
    PEDIDOS.AfterPost = [this](TClientDataSet& dataSet) { PEDIDOSAfterPost(dataSet); };
    PEDIDOS.BeforeClose = [this](TClientDataSet& dataSet) { PEDIDOSBeforeClose(dataSet); };
    ENTREGAR.AfterPost = [this](TClientDataSet& dataSet) { ENTREGARAfterPost(dataSet); };
    ITENS.AfterPost = [this](TClientDataSet& dataSet) { ITENSAfterPost(dataSet); };
    ITENS.BeforeEdit = [this](TClientDataSet& dataSet) { ITENSBeforeEdit(dataSet); };
    ITENS.BeforeClose = [this](TClientDataSet& dataSet) { ITENSBeforeClose(dataSet); };
    // The stock-batch lists are read with the texts the batch choice builds.
    DSP_EstLote.Options = poAllowCommandText;
    DSP_EstLote2.Options = poAllowCommandText;
    // Copies of the program at one station share its work area: a change to an order or an
    // item that another copy changed since this one read it fails, rather than undo the other.
    DSP_PEDIDOS.WhereChanged = true;
    DSP_ITENS.WhereChanged = true;
    BindWorkAreaOrderRules(*this);
    DataModuleCreate(servers);
}

TDM2::~TDM2() {
    if (DM2 == this)
        DM2 = nullptr;
}

std::vector<Triplet> TDM2::Triplets() {
    return {{&SQLDS_Pedidos, &DSP_PEDIDOS, &PEDIDOS, &DS_PEDIDOS},
            {&SQLDS_Compedid_PESQ, &DSP_COMPEDID_PESQ, &COMPEDID_PESQ, &DS_COMPEDID_PESQ},
            {&sqlds_CompedidP, &DSP_CompedidP, &CompedidP, &DS_CompedidP},
            {&SQLDS_Entregar, &DSP_ENTREGAR, &ENTREGAR, &DS_ENTREGAR},
            {&SQLDS_Itens, &DSP_ITENS, &ITENS, &DS_ITENS},
            {&SQLDS_Itens2, &DSP_Itens2, &Itens2, &DS_Itens2},
            {&SQLDS_EstLote2, &DSP_EstLote2, &EstLote2, &DS_EstLote2},
            {&SQLDS_EstLote, &DSP_EstLote, &EstLote, &DS_EstLote},
            {&SQLDS_Config, &DSP_Config, &Config, &DS_Config},
            {&SQLDS_Formulas, &DSP_Formulas, &Formulas, &DS_Formulas},
            {&SQLDS_CompForm, &DSP_CompForm, &CompForm, &DS_CompForm},
            {&SQLDS_Cores, &DSP_Cores, &Cores, &DS_Cores},
            {&SQLDS_Padrao, &DSP_Padrao, &Padrao, &DS_Padrao}};
}

void TDM2::DataModuleCreate(const DatabaseServers& servers) {
    PointAtServer(SQLConnection1, servers.central, kInterfacePath);
    UnprintedWarningShown = false;
}

// The provider re-reads every row, so the posted row is current afterwards.
void TDM2::PEDIDOSAfterPost(TClientDataSet& dataSet) {
    ApplyAndRefresh(-1)(dataSet);
}

void TDM2::PEDIDOSBeforeClose(TClientDataSet& dataSet) {
    ENTREGAR.Close();
    ApplyAndRefresh(-1)(dataSet);
}

void TDM2::ENTREGARAfterPost(TClientDataSet& dataSet) {
    ApplyAndRefresh(-1)(dataSet);
    WorkArea().OrderChanged = true;
}

void TDM2::ITENSAfterPost(TClientDataSet& dataSet) {
    ApplyItems(*this, dataSet);
    WorkArea().OrderChanged = true;
}

void TDM2::ITENSBeforeEdit(TClientDataSet&) {
    WorkArea().HeaderChanged = true;
}

// The items close whatever the apply gives, but the user is told what could not be saved.
void TDM2::ITENSBeforeClose(TClientDataSet& dataSet) {
    try {
        ApplyItems(*this, dataSet);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
    }
}

}  // namespace velkoran
