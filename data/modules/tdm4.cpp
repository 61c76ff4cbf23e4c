/*
 * Builds the central reference module on one connection with three catalog-designed triplets, of
 * which only Convenios applies after post and after delete. The connection is then pointed at the
 * central server, and DM4 names the module until its destructor.
 */
#include "data/modules/tdm4.h"

#include "data/modules/connection_setup.h"

namespace velkoran {

TDM4* DM4 = nullptr;

TDM4::TDM4(const DatabaseServers& servers) {
    DM4 = this;
    DesignConnection(SQLConnection4, {"SQLConnection4", "VlkrDados",
                                      "c:\\velkoran\\dados\\velkoran.bd", "win1252"});
    for (const Triplet& triplet : Triplets())
        DesignTriplet("TDM4", triplet);
    ApplyOn(Convenios, -1, kAfterPost | kAfterDelete);
    DataModuleCreate(servers);
}

TDM4::~TDM4() {
    if (DM4 == this)
        DM4 = nullptr;
}

std::vector<Triplet> TDM4::Triplets() {
    return {{&SQLDS_Convenio, &DSP_Convenios, &Convenios, &DS_Convenios},
            {&SQLDS_CliEsp, &DSP_CliEsp, &CliEsp, &DS_CliEsp},
            {&SQLDS_CompNome, &DSP_CompNome, &CompNome, &DS_CompNome}};
}

void TDM4::DataModuleCreate(const DatabaseServers& servers) {
    // Closed first, so the connection is never re-pointed while open.
    SQLConnection4.Close();
    PointAtServer(SQLConnection4, servers.central, kCentralPath);
}

}  // namespace velkoran
