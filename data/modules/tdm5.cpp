/*
 * Builds the central settings module on one connection with ten catalog-designed triplets and
 * points it at the central server. Only DadosGer gets handlers: its own after-post handler and an
 * apply after delete.
 */
#include "data/modules/tdm5.h"

#include "data/modules/connection_setup.h"

namespace velkoran {

TDM5* DM5 = nullptr;

TDM5::TDM5(const DatabaseServers& servers) {
    DM5 = this;
    DesignConnection(SQLConnection5, {"SQLConnection5", "VlkrDados",
                                      "c:\\velkoran\\dados\\velkoran.bd", "win1252"});
    for (const Triplet& triplet : Triplets())
        DesignTriplet("TDM5", triplet);
    DadosGer.AfterPost = [this](TClientDataSet& dataSet) { DadosGerAfterPost(dataSet); };
    // Delete only, so the AfterPost handler set just above is not overwritten.
    ApplyOn(DadosGer, -1, kAfterDelete);
    DataModuleCreate(servers);
}

TDM5::~TDM5() {
    if (DM5 == this)
        DM5 = nullptr;
}

std::vector<Triplet> TDM5::Triplets() {
    return {{&SQLDS_Usuarios, &DSP_Usuarios, &Usuarios, &DS_Usuarios},
            {&SQLDS_CliEsp, &DSP_CliEsp, &CliEsp, &DS_CliEsp},
            {&SQLDS_DadosGer, &DSP_DadosGer, &DadosGer, &DS_DadosGer},
            {&SQLDS_TabVend, &DSP_TabVend, &TabVend, &DS_TabVend},
            {&SQLDS_TabCaixa, &DSP_TabCaixa, &TabCaixa, &DS_TabCaixa},
            {&SQLDS_Identif, &DSP_Identif, &Identif, &DS_Identif},
            {&SQLDS_TaxaBar, &DSP_TaxaBar, &TaxaBar, &DS_TaxaBar},
            {&SQLDS_FormaPag, &DSP_FormaPag, &FormaPag, &DS_FormaPag},
            {&SQLDS_EmprMoto, &DSP_EmprMoto, &EmprMoto, &DS_EmprMoto},
            {&SQLDs_AcresHom, &DSP_AcresHom, &AcresHom, &DS_AcresHom}};
}

void TDM5::DataModuleCreate(const DatabaseServers& servers) {
    SQLConnection5.Close();
    PointAtServer(SQLConnection5, servers.central, kCentralPath);
}

void TDM5::DadosGerAfterPost(TClientDataSet& dataSet) {
    // With two rows after a post, the last row in the dataset's order is deleted, which runs the
    // delete apply and leaves one row.
    if (dataSet.RecordCount() > 1) {
        dataSet.Last();
        dataSet.Delete();
    }
    // Runs on every post, including when only one row exists.
    ApplyAndRefresh(-1)(dataSet);
}

}  // namespace velkoran
