#pragma once

#include "data/modules/database_servers.h"
#include "data/modules/triplet.h"
#include "framework/sql_connection.h"

namespace velkoran {

// Company record, users, sellers, cashiers, payment forms and price tables of the
// central database.
class TDM5 {
  public:
    explicit TDM5(const DatabaseServers& servers);
    ~TDM5();
    TDM5(const TDM5&) = delete;
    TDM5& operator=(const TDM5&) = delete;

    TSQLConnection SQLConnection5{"SQLConnection5"};
    TSQLQuery SQLQuery1{&SQLConnection5, "SQLQuery1"};

    TSQLDataSet SQLDS_Usuarios{&SQLConnection5, "SQLDS_Usuarios"};
    TDataSetProvider DSP_Usuarios{&SQLDS_Usuarios, "DSP_Usuarios"};
    TClientDataSet Usuarios{"Usuarios", &DSP_Usuarios};
    TDataSource DS_Usuarios{&Usuarios};
    TSQLDataSet SQLDS_CliEsp{&SQLConnection5, "SQLDS_CliEsp"};
    TDataSetProvider DSP_CliEsp{&SQLDS_CliEsp, "DSP_CliEsp"};
    TClientDataSet CliEsp{"CliEsp", &DSP_CliEsp};
    TDataSource DS_CliEsp{&CliEsp};
    TSQLDataSet SQLDS_DadosGer{&SQLConnection5, "SQLDS_DadosGer"};
    TDataSetProvider DSP_DadosGer{&SQLDS_DadosGer, "DSP_DadosGer"};
    TClientDataSet DadosGer{"DadosGer", &DSP_DadosGer};
    TDataSource DS_DadosGer{&DadosGer};
    TSQLDataSet SQLDS_TabVend{&SQLConnection5, "SQLDS_TabVend"};
    TDataSetProvider DSP_TabVend{&SQLDS_TabVend, "DSP_TabVend"};
    TClientDataSet TabVend{"TabVend", &DSP_TabVend};
    TDataSource DS_TabVend{&TabVend};
    TSQLDataSet SQLDS_TabCaixa{&SQLConnection5, "SQLDS_TabCaixa"};
    TDataSetProvider DSP_TabCaixa{&SQLDS_TabCaixa, "DSP_TabCaixa"};
    TClientDataSet TabCaixa{"TabCaixa", &DSP_TabCaixa};
    TDataSource DS_TabCaixa{&TabCaixa};
    TSQLDataSet SQLDS_Identif{&SQLConnection5, "SQLDS_Identif"};
    TDataSetProvider DSP_Identif{&SQLDS_Identif, "DSP_Identif"};
    TClientDataSet Identif{"Identif", &DSP_Identif};
    TDataSource DS_Identif{&Identif};
    TSQLDataSet SQLDS_TaxaBar{&SQLConnection5, "SQLDS_TaxaBar"};
    TDataSetProvider DSP_TaxaBar{&SQLDS_TaxaBar, "DSP_TaxaBar"};
    TClientDataSet TaxaBar{"TaxaBar", &DSP_TaxaBar};
    TDataSource DS_TaxaBar{&TaxaBar};
    TSQLDataSet SQLDS_FormaPag{&SQLConnection5, "SQLDS_FormaPag"};
    TDataSetProvider DSP_FormaPag{&SQLDS_FormaPag, "DSP_FormaPag"};
    TClientDataSet FormaPag{"FormaPag", &DSP_FormaPag};
    TDataSource DS_FormaPag{&FormaPag};
    TSQLDataSet SQLDS_EmprMoto{&SQLConnection5, "SQLDS_EmprMoto"};
    TDataSetProvider DSP_EmprMoto{&SQLDS_EmprMoto, "DSP_EmprMoto"};
    TClientDataSet EmprMoto{"EmprMoto", &DSP_EmprMoto};
    TDataSource DS_EmprMoto{&EmprMoto};
    TSQLDataSet SQLDs_AcresHom{&SQLConnection5, "SQLDs_AcresHom"};
    TDataSetProvider DSP_AcresHom{&SQLDs_AcresHom, "DSP_AcresHom"};
    TClientDataSet AcresHom{"AcresHom", &DSP_AcresHom};
    TDataSource DS_AcresHom{&AcresHom};

    // Every dataset triplet of the module.
    std::vector<Triplet> Triplets();

    // Points the connections at the servers of the settings; opens nothing.
    void DataModuleCreate(const DatabaseServers& servers);

    // The company record keeps one row: a second row is removed again on its own post.
    void DadosGerAfterPost(TClientDataSet& dataSet);
};

// The module, from its creation to its end.
extern TDM5* DM5;

}  // namespace velkoran
