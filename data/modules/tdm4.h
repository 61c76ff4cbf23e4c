#pragma once

#include "data/modules/database_servers.h"
#include "data/modules/triplet.h"
#include "framework/sql_connection.h"

namespace velkoran {

// Reference tables of the central database: agreements, client specials, components by
// name.
class TDM4 {
  public:
    explicit TDM4(const DatabaseServers& servers);
    ~TDM4();
    TDM4(const TDM4&) = delete;
    TDM4& operator=(const TDM4&) = delete;

    TSQLConnection SQLConnection4{"SQLConnection4"};
    TSQLQuery SQLQuery1{&SQLConnection4, "SQLQuery1"};

    TSQLDataSet SQLDS_Convenio{&SQLConnection4, "SQLDS_Convenio"};
    TDataSetProvider DSP_Convenios{&SQLDS_Convenio, "DSP_Convenios"};
    TClientDataSet Convenios{"Convenios", &DSP_Convenios};
    TDataSource DS_Convenios{&Convenios};
    TSQLDataSet SQLDS_CliEsp{&SQLConnection4, "SQLDS_CliEsp"};
    TDataSetProvider DSP_CliEsp{&SQLDS_CliEsp, "DSP_CliEsp"};
    TClientDataSet CliEsp{"CliEsp", &DSP_CliEsp};
    TDataSource DS_CliEsp{&CliEsp};
    TSQLDataSet SQLDS_CompNome{&SQLConnection4, "SQLDS_CompNome"};
    TDataSetProvider DSP_CompNome{&SQLDS_CompNome, "DSP_CompNome"};
    TClientDataSet CompNome{"CompNome", &DSP_CompNome};
    TDataSource DS_CompNome{&CompNome};

    // Every dataset triplet of the module.
    std::vector<Triplet> Triplets();

    // Points the connections at the servers of the settings; opens nothing.
    void DataModuleCreate(const DatabaseServers& servers);
};

// The module, from its creation to its end.
extern TDM4* DM4;

}  // namespace velkoran
