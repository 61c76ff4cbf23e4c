/*
 * Declares the orders module as members that initialize in declaration order. Each connection
 * comes before the datasets built on it. Within a triplet the SQL dataset, its provider, the
 * client dataset and its source each take the address of the one before. SQLConnection1 carries
 * the order tables and SQLQuery1, while Brondessa carries sqlSIGN and the four pre-sale triplets.
 * Handlers in the .cpp capture this, so the module is neither copied nor assigned.
 */
#pragma once

#include "data/modules/database_servers.h"
#include "data/modules/triplet.h"
#include "framework/sql_connection.h"

namespace velkoran {

// The backup-orders database and, on the station's own database, the pre-sale documents
// and the procedure SIGN.
class TDM3 {
  public:
    // Designs everything and opens nothing; Brondessa connects on the first pre-sale open.
    explicit TDM3(const DatabaseServers& servers);
    ~TDM3();
    TDM3(const TDM3&) = delete;
    TDM3& operator=(const TDM3&) = delete;

    // Pointed at the backup server by DataModuleCreate.
    TSQLConnection SQLConnection1{"SQLConnection1"};
    // Keeps its designed database; nothing here points it at a server.
    TSQLConnection Brondessa{"Brondessa"};
    TSQLDataSet sqlSIGN{&Brondessa, "sqlSIGN"};
    TSQLQuery SQLQuery1{&SQLConnection1, "SQLQuery1"};

    // Reordering these members would hand a constructor the address of a member not yet built.
    TSQLDataSet SQLDS_Pedidos{&SQLConnection1, "SQLDS_Pedidos"};
    TDataSetProvider DSP_PEDIDOS{&SQLDS_Pedidos, "DSP_PEDIDOS"};
    TClientDataSet PEDIDOS{"PEDIDOS", &DSP_PEDIDOS};
    TDataSource DS_PEDIDOS{&PEDIDOS};
    TSQLDataSet SQLDS_Pediform{&SQLConnection1, "SQLDS_Pediform"};
    TDataSetProvider DSP_PEDIFORM{&SQLDS_Pediform, "DSP_PEDIFORM"};
    TClientDataSet PEDIFORM{"PEDIFORM", &DSP_PEDIFORM};
    TDataSource DS_PEDIFORM{&PEDIFORM};
    TSQLDataSet SQLDS_Compedid{&SQLConnection1, "SQLDS_Compedid"};
    TDataSetProvider DSP_COMPEDID{&SQLDS_Compedid, "DSP_COMPEDID"};
    TClientDataSet COMPEDID{"COMPEDID", &DSP_COMPEDID};
    TDataSource DS_COMPEDID{&COMPEDID};
    TSQLDataSet SQLDS_Entregar{&SQLConnection1, "SQLDS_Entregar"};
    TDataSetProvider DSP_ENTREGAR{&SQLDS_Entregar, "DSP_ENTREGAR"};
    TClientDataSet ENTREGAR{"ENTREGAR", &DSP_ENTREGAR};
    TDataSource DS_ENTREGAR{&ENTREGAR};
    TSQLDataSet SQLDS_Itens{&SQLConnection1, "SQLDS_Itens"};
    TDataSetProvider DSP_ITENS{&SQLDS_Itens, "DSP_ITENS"};
    TClientDataSet ITENS{"ITENS", &DSP_ITENS};
    TDataSource DS_ITENS{&ITENS};
    TSQLDataSet SQLDS_CabDAV{&Brondessa, "SQLDS_CabDAV"};
    TDataSetProvider DSP_CabDAV{&SQLDS_CabDAV, "DSP_CabDAV"};
    TClientDataSet CabDAV{"CabDAV", &DSP_CabDAV};
    TDataSource DS_CabDAV{&CabDAV};
    TSQLDataSet SQLDS_ItensDAV{&Brondessa, "SQLDS_ItensDAV"};
    TDataSetProvider DSP_ItensDAV{&SQLDS_ItensDAV, "DSP_ItensDAV"};
    TClientDataSet ItensDAV{"ItensDAV", &DSP_ItensDAV};
    TDataSource DS_ItensDAV{&ItensDAV};
    TSQLDataSet SQLDS_RelacaoDAV{&Brondessa, "SQLDS_RelacaoDAV"};
    TDataSetProvider DSP_RelacaoDAV{&SQLDS_RelacaoDAV, "DSP_RelacaoDAV"};
    TClientDataSet RelacaoDAV{"RelacaoDAV", &DSP_RelacaoDAV};
    TDataSource DS_RelacaoDAV{&RelacaoDAV};
    TSQLDataSet SQLDS_ClientesDAV{&Brondessa, "SQLDS_ClientesDAV"};
    TDataSetProvider DSP_ClientesDAV{&SQLDS_ClientesDAV, "DSP_ClientesDAV"};
    TClientDataSet ClientesDAV{"ClientesDAV", &DSP_ClientesDAV};
    TDataSource DS_ClientesDAV{&ClientesDAV};

    // Every dataset triplet of the module.
    std::vector<Triplet> Triplets();

    // Points the connections at the servers of the settings; opens nothing.
    void DataModuleCreate(const DatabaseServers& servers);

    // Connects the local database when it is not, and then runs SIGN(0) once.
    void ConnectBrondessa();
    // Opens and closes sqlSIGN; called only by ConnectBrondessa after a new connect.
    void BrondessaAfterConnect();
    // Closes PEDIFORM, COMPEDID, ITENS and ENTREGAR, whose close handlers apply their changes, and
    // then applies PEDIDOS.
    void PEDIDOSBeforeClose(TClientDataSet& dataSet);

    // Shows the error text and leaves the action as passed.
    void PEDIDOSPostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    // Shows the message and then the exception's class name.
    void PEDIFORMReconcileError(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind kind,
                                TReconcileAction& action);
    void ITENSPostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
};

// The module, from its creation to its end.
extern TDM3* DM3;

}  // namespace velkoran
