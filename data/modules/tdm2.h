/*
 * Declares the work-area data module, laid out like the central one but on a single connection.
 * Each table has an SQL dataset, a provider, a client dataset and a data source, each declared
 * after the member whose address it takes. Its constructor publishes it through DM2 and has
 * changes applied on post, delete or close. It lets both EstLote providers take command text, sets
 * WhereChanged on the PEDIDOS and ITENS providers, and binds the work-area order rules before
 * pointing the connection.
 */
#pragma once

#include "data/modules/database_servers.h"
#include "data/modules/triplet.h"
#include "framework/sql_connection.h"

namespace velkoran {

// The work areas of the interface database: the orders being taken, their items and
// delivery, and the work area's defaults, colours and CONFIG.
class TDM2 {
  public:
    explicit TDM2(const DatabaseServers& servers);
    // Clears DM2 only while it still names this module.
    ~TDM2();
    TDM2(const TDM2&) = delete;
    // Copying is barred because members hold addresses of sibling members.
    TDM2& operator=(const TDM2&) = delete;

    // The single connection; DataModuleCreate points it at the central server with kInterfacePath.
    TSQLConnection SQLConnection1{"SQLConnection1"};
    TSQLQuery SQLQuery1{&SQLConnection1, "SQLQuery1"};

    // Posting re-reads through ApplyAndRefresh. Closing first closes ENTREGAR, whose own close
    // applies it.
    TSQLDataSet SQLDS_Pedidos{&SQLConnection1, "SQLDS_Pedidos"};
    TDataSetProvider DSP_PEDIDOS{&SQLDS_Pedidos, "DSP_PEDIDOS"};
    TClientDataSet PEDIDOS{"PEDIDOS", &DSP_PEDIDOS};
    TDataSource DS_PEDIDOS{&PEDIDOS};
    TSQLDataSet SQLDS_Compedid_PESQ{&SQLConnection1, "SQLDS_Compedid_PESQ"};
    TDataSetProvider DSP_COMPEDID_PESQ{&SQLDS_Compedid_PESQ, "DSP_COMPEDID_PESQ"};
    TClientDataSet COMPEDID_PESQ{"COMPEDID_PESQ", &DSP_COMPEDID_PESQ};
    TDataSource DS_COMPEDID_PESQ{&COMPEDID_PESQ};
    TSQLDataSet sqlds_CompedidP{&SQLConnection1, "sqlds_CompedidP"};
    TDataSetProvider DSP_CompedidP{&sqlds_CompedidP, "DSP_CompedidP"};
    TClientDataSet CompedidP{"CompedidP", &DSP_CompedidP};
    TDataSource DS_CompedidP{&CompedidP};
    TSQLDataSet SQLDS_Entregar{&SQLConnection1, "SQLDS_Entregar"};
    TDataSetProvider DSP_ENTREGAR{&SQLDS_Entregar, "DSP_ENTREGAR"};
    TClientDataSet ENTREGAR{"ENTREGAR", &DSP_ENTREGAR};
    TDataSource DS_ENTREGAR{&ENTREGAR};
    // Posting applies through ApplyItems and marks the order changed; editing marks the header
    // changed.
    TSQLDataSet SQLDS_Itens{&SQLConnection1, "SQLDS_Itens"};
    TDataSetProvider DSP_ITENS{&SQLDS_Itens, "DSP_ITENS"};
    TClientDataSet ITENS{"ITENS", &DSP_ITENS};
    TDataSource DS_ITENS{&ITENS};
    TSQLDataSet SQLDS_Itens2{&SQLConnection1, "SQLDS_Itens2"};
    TDataSetProvider DSP_Itens2{&SQLDS_Itens2, "DSP_Itens2"};
    TClientDataSet Itens2{"Itens2", &DSP_Itens2};
    TDataSource DS_Itens2{&Itens2};
    // Both stock-batch providers accept command text from the client.
    TSQLDataSet SQLDS_EstLote2{&SQLConnection1, "SQLDS_EstLote2"};
    TDataSetProvider DSP_EstLote2{&SQLDS_EstLote2, "DSP_EstLote2"};
    TClientDataSet EstLote2{"EstLote2", &DSP_EstLote2};
    TDataSource DS_EstLote2{&EstLote2};
    TSQLDataSet SQLDS_EstLote{&SQLConnection1, "SQLDS_EstLote"};
    TDataSetProvider DSP_EstLote{&SQLDS_EstLote, "DSP_EstLote"};
    TClientDataSet EstLote{"EstLote", &DSP_EstLote};
    TDataSource DS_EstLote{&EstLote};
    TSQLDataSet SQLDS_Config{&SQLConnection1, "SQLDS_Config"};
    TDataSetProvider DSP_Config{&SQLDS_Config, "DSP_Config"};
    TClientDataSet Config{"Config", &DSP_Config};
    TDataSource DS_Config{&Config};
    TSQLDataSet SQLDS_Formulas{&SQLConnection1, "SQLDS_Formulas"};
    TDataSetProvider DSP_Formulas{&SQLDS_Formulas, "DSP_Formulas"};
    TClientDataSet Formulas{"Formulas", &DSP_Formulas};
    TDataSource DS_Formulas{&Formulas};
    TSQLDataSet SQLDS_CompForm{&SQLConnection1, "SQLDS_CompForm"};
    TDataSetProvider DSP_CompForm{&SQLDS_CompForm, "DSP_CompForm"};
    TClientDataSet CompForm{"CompForm", &DSP_CompForm};
    TDataSource DS_CompForm{&CompForm};
    TSQLDataSet SQLDS_Cores{&SQLConnection1, "SQLDS_Cores"};
    TDataSetProvider DSP_Cores{&SQLDS_Cores, "DSP_Cores"};
    TClientDataSet Cores{"Cores", &DSP_Cores};
    TDataSource DS_Cores{&Cores};
    TSQLDataSet SQLDS_Padrao{&SQLConnection1, "SQLDS_Padrao"};
    TDataSetProvider DSP_Padrao{&SQLDS_Padrao, "DSP_Padrao"};
    TClientDataSet Padrao{"Padrao", &DSP_Padrao};
    TDataSource DS_Padrao{&Padrao};

    // Every dataset triplet of the module.
    std::vector<Triplet> Triplets();

    // Points the connections at the servers of the settings; opens nothing.
    void DataModuleCreate(const DatabaseServers& servers);

    // Cleared at creation; the order-side rules set it when the unprinted-order warning shows.
    bool UnprintedWarningShown = false;

    // Posting or closing applies at once (the work-area order rules add theirs here).
    void PEDIDOSAfterPost(TClientDataSet& dataSet);
    void PEDIDOSBeforeClose(TClientDataSet& dataSet);
    void ENTREGARAfterPost(TClientDataSet& dataSet);
    void ITENSAfterPost(TClientDataSet& dataSet);
    void ITENSBeforeEdit(TClientDataSet& dataSet);
    // Errors from ApplyItems are shown and swallowed, so the close goes on.
    void ITENSBeforeClose(TClientDataSet& dataSet);
};

// The module, from its creation to its end.
extern TDM2* DM2;

}  // namespace velkoran
