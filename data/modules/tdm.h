/*
 * Declares the central data module as one object. It owns its connections, the FORMAFAR query and
 * a chain of four members per table: an SQL dataset, a provider over it, a client dataset fed by
 * that provider, and a data source over the client dataset. Each member takes the address of one
 * declared before it, and members are built in declaration order, so a new chain must keep that
 * order. Besides construction and the DM pointer, the class offers the handlers the constructor
 * installs on the client datasets; they apply changes, close details or report errors.
 */
#pragma once

#include "data/modules/database_servers.h"
#include "data/modules/paradox_query.h"
#include "data/modules/triplet.h"
#include "framework/sql_connection.h"

namespace velkoran {

// The central database: closed orders with their formulas, components, items and
// deliveries, clients, prescribers, products, stock, receivables, users and work areas; the
// station's own CONFIG and the tutorial.
class TDM {
  public:
    // Publishes the module through DM, designs connections and triplets, installs handlers and
    // rules, then points SQLConnection1 at the central server.
    explicit TDM(const DatabaseServers& servers);
    // Clears DM only if it still names this module.
    ~TDM();
    // Copying is barred because members hold addresses of sibling members; a copy's datasets would
    // still point into the original.
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Every dataset here except sqldsConfig and SQLDS_Tutorial runs on this connection;
    // DataModuleCreate re-points it at the central server.
    TSQLConnection SQLConnection1{"SQLConnection1"};
    // Used only by sqldsConfig, and left at the path the constructor designs.
    TSQLConnection sqlconECFATS{"sqlconECFATS"};
    // Used only by SQLDS_Tutorial, and also left at its designed path.
    TSQLConnection SQLConnectionTutorial{"SQLConnectionTutorial"};
    // The run's own attachment to the central database while it holds a station; it tells
    // other runs that the station is in use (see HoldStation).
    TSQLConnection StationHold{"StationHold"};
    // A query on the central connection that belongs to no triplet.
    TSQLQuery SQLQuery1{&SQLConnection1, "SQLQuery1"};
    // "SELECT * FROM FORMAFAR ORDER BY FORMAFARMA" on the legacy table of the alias VLKRDADOS.
    TParadoxQuery qryFormaFar{"qryFormaFar"};

    // The orders chain: the provider reads from SQLDS_Pedidos, PEDIDOS reads through the provider,
    // and DS_PEDIDOS exposes PEDIDOS. Every chain below has this shape.
    TSQLDataSet SQLDS_Pedidos{&SQLConnection1, "SQLDS_Pedidos"};
    TDataSetProvider DSP_PEDIDOS{&SQLDS_Pedidos, "DSP_PEDIDOS"};
    // Its AfterPost and BeforeClose are the module's own handlers; its deletes are applied through
    // ApplyOn.
    TClientDataSet PEDIDOS{"PEDIDOS", &DSP_PEDIDOS};
    TDataSource DS_PEDIDOS{&PEDIDOS};
    TSQLDataSet SQLDS_Pediform{&SQLConnection1, "SQLDS_Pediform"};
    TDataSetProvider DSP_PEDIFORM{&SQLDS_Pediform, "DSP_PEDIFORM"};
    // Closed by PEDIDOSBeforeClose; its own close applies it and closes COMPEDID.
    TClientDataSet PEDIFORM{"PEDIFORM", &DSP_PEDIFORM};
    TDataSource DS_PEDIFORM{&PEDIFORM};
    TSQLDataSet SQLDS_Compedid{&SQLConnection1, "SQLDS_Compedid"};
    TDataSetProvider DSP_COMPEDID{&SQLDS_Compedid, "DSP_COMPEDID"};
    // Applies on close, so closing PEDIFORM saves it as well.
    TClientDataSet COMPEDID{"COMPEDID", &DSP_COMPEDID};
    TDataSource DS_COMPEDID{&COMPEDID};
    TSQLDataSet SQLDS_Compedid_PESQ{&SQLConnection1, "SQLDS_Compedid_PESQ"};
    TDataSetProvider DSP_COMPEDID_PESQ{&SQLDS_Compedid_PESQ, "DSP_COMPEDID_PESQ"};
    TClientDataSet COMPEDID_PESQ{"COMPEDID_PESQ", &DSP_COMPEDID_PESQ};
    TDataSource DS_COMPEDID_PESQ{&COMPEDID_PESQ};
    TSQLDataSet SQLDS_Entregar{&SQLConnection1, "SQLDS_Entregar"};
    TDataSetProvider DSP_ENTREGAR{&SQLDS_Entregar, "DSP_ENTREGAR"};
    TClientDataSet ENTREGAR{"ENTREGAR", &DSP_ENTREGAR};
    TDataSource DS_ENTREGAR{&ENTREGAR};
    TSQLDataSet SQLDS_ContasPR{&SQLConnection1, "SQLDS_ContasPR"};
    TDataSetProvider DSP_CONTASPR{&SQLDS_ContasPR, "DSP_CONTASPR"};
    TClientDataSet CONTASPR{"CONTASPR", &DSP_CONTASPR};
    TDataSource DS_CONTASPR{&CONTASPR};
    TSQLDataSet SQLDS_Clientes{&SQLConnection1, "SQLDS_Clientes"};
    TDataSetProvider DSP_CLIENTES{&SQLDS_Clientes, "DSP_CLIENTES"};
    // AfterPost removes a row saved without NOME before ApplyClients runs.
    TClientDataSet CLIENTES{"CLIENTES", &DSP_CLIENTES};
    TDataSource DS_CLIENTES{&CLIENTES};
    TSQLDataSet SQLDS_Medicos{&SQLConnection1, "SQLDS_Medicos"};
    TDataSetProvider DSP_MEDICOS{&SQLDS_Medicos, "DSP_MEDICOS"};
    TClientDataSet MEDICOS{"MEDICOS", &DSP_MEDICOS};
    TDataSource DS_MEDICOS{&MEDICOS};
    TSQLDataSet SQLDS_Itens{&SQLConnection1, "SQLDS_Itens"};
    TDataSetProvider DSP_ITENS{&SQLDS_Itens, "DSP_ITENS"};
    TClientDataSet ITENS{"ITENS", &DSP_ITENS};
    TDataSource DS_ITENS{&ITENS};
    TSQLDataSet sqlds_ItensPesq{&SQLConnection1, "sqlds_ItensPesq"};
    TDataSetProvider DSP_ItensPesq{&sqlds_ItensPesq, "DSP_ItensPesq"};
    TClientDataSet ItensPesq{"ItensPesq", &DSP_ItensPesq};
    TDataSource DS_ItensPesq{&ItensPesq};
    // Post and reconcile errors on Movest are shown to the user; EstLote below reports only post
    // errors.
    TSQLDataSet SQLDS_Movest{&SQLConnection1, "SQLDS_Movest"};
    TDataSetProvider DSP_Movest{&SQLDS_Movest, "DSP_Movest"};
    TClientDataSet Movest{"Movest", &DSP_Movest};
    TDataSource DS_Movest{&Movest};
    TSQLDataSet SQLDS_EstLote{&SQLConnection1, "SQLDS_EstLote"};
    TDataSetProvider DSP_EstLote{&SQLDS_EstLote, "DSP_EstLote"};
    TClientDataSet EstLote{"EstLote", &DSP_EstLote};
    TDataSource DS_ESTLOTE{&EstLote};
    TSQLDataSet SQLDS_Estoq{&SQLConnection1, "SQLDS_Estoq"};
    TDataSetProvider DSP_Estoq{&SQLDS_Estoq, "DSP_Estoq"};
    TClientDataSet Estoq{"Estoq", &DSP_Estoq};
    TDataSource DS_Estoq{&Estoq};
    // The only chain on sqlconECFATS, so it keeps that connection's designed path rather than the
    // central server's.
    TSQLDataSet sqldsConfig{&sqlconECFATS, "sqldsConfig"};
    TDataSetProvider DSP_cdsConfig{&sqldsConfig, "DSP_cdsConfig"};
    TClientDataSet cdsConfig{"cdsConfig", &DSP_cdsConfig};
    TDataSource DS_cdsConfig{&cdsConfig};
    // Unlike cdsConfig, this runs on the central connection and applies with -1 after each post.
    TSQLDataSet sqlds_ConfigServidor{&SQLConnection1, "sqlds_ConfigServidor"};
    TDataSetProvider DSP_cds_ConfigServidor{&sqlds_ConfigServidor, "DSP_cds_ConfigServidor"};
    TClientDataSet cds_ConfigServidor{"cds_ConfigServidor", &DSP_cds_ConfigServidor};
    TDataSource DS_cds_ConfigServidor{&cds_ConfigServidor};
    // Runs on SQLConnectionTutorial and applies after both post and delete.
    TSQLDataSet SQLDS_Tutorial{&SQLConnectionTutorial, "SQLDS_Tutorial"};
    TDataSetProvider DSP_Tutorial{&SQLDS_Tutorial, "DSP_Tutorial"};
    TClientDataSet Tutorial{"Tutorial", &DSP_Tutorial};
    TDataSource DS_Tutorial{&Tutorial};
    // Closing Formulas closes CompForm.
    TSQLDataSet SQLDS_Formulas{&SQLConnection1, "SQLDS_Formulas"};
    TDataSetProvider DSP_Formulas{&SQLDS_Formulas, "DSP_Formulas"};
    TClientDataSet Formulas{"Formulas", &DSP_Formulas};
    TDataSource DS_Formulas{&Formulas};
    TSQLDataSet SQLDS_CompForm{&SQLConnection1, "SQLDS_CompForm"};
    TDataSetProvider DSP_CompForm{&SQLDS_CompForm, "DSP_CompForm"};
    TClientDataSet CompForm{"CompForm", &DSP_CompForm};
    TDataSource DS_CompForm{&CompForm};
    TSQLDataSet SQLDS_Componen{&SQLConnection1, "SQLDS_Componen"};
    TDataSetProvider DSP_COMPONEN{&SQLDS_Componen, "DSP_COMPONEN"};
    TClientDataSet COMPONEN{"COMPONEN", &DSP_COMPONEN};
    TDataSource DS_COMPONEN{&COMPONEN};
    TSQLDataSet SQLDS_Similar{&SQLConnection1, "SQLDS_Similar"};
    TDataSetProvider DSP_Similar{&SQLDS_Similar, "DSP_Similar"};
    TClientDataSet Similar{"Similar", &DSP_Similar};
    TDataSource DS_Similar{&Similar};
    TSQLDataSet SQLDS_Usuarios{&SQLConnection1, "SQLDS_Usuarios"};
    TDataSetProvider DSP_Usuarios{&SQLDS_Usuarios, "DSP_Usuarios"};
    TClientDataSet Usuarios{"Usuarios", &DSP_Usuarios};
    TDataSource DS_Usuarios{&Usuarios};
    TSQLDataSet SQLDS_Estacoes{&SQLConnection1, "SQLDS_Estacoes"};
    TDataSetProvider DSP_Estacoes{&SQLDS_Estacoes, "DSP_Estacoes"};
    TClientDataSet Estacoes{"Estacoes", &DSP_Estacoes};
    TDataSource DS_Estacoes{&Estacoes};
    TSQLDataSet SQLDS_ECFS{&SQLConnection1, "SQLDS_ECFS"};
    TDataSetProvider DSP_ECFS{&SQLDS_ECFS, "DSP_ECFS"};
    TClientDataSet ECFS{"ECFS", &DSP_ECFS};
    TDataSource DS_ECFS{&ECFS};
    TSQLDataSet SQLDS_Parcelas{&SQLConnection1, "SQLDS_Parcelas"};
    TDataSetProvider DSP_Parcelas{&SQLDS_Parcelas, "DSP_Parcelas"};
    TClientDataSet Parcelas{"Parcelas", &DSP_Parcelas};
    TDataSource DS_Parcelas{&Parcelas};
    TSQLDataSet SQLDS_DescPCla{&SQLConnection1, "SQLDS_DescPCla"};
    TDataSetProvider DSP_DescPCla{&SQLDS_DescPCla, "DSP_DescPCla"};
    TClientDataSet DescPCla{"DescPCla", &DSP_DescPCla};
    TDataSource DS_DescPCla{&DescPCla};

    // Every dataset triplet of the module.
    std::vector<Triplet> Triplets();

    // Points the connections at the servers of the settings; opens nothing.
    void DataModuleCreate(const DatabaseServers& servers);

    // Posting or closing applies at once; the order rules of the central database add theirs.
    void PEDIDOSAfterPost(TClientDataSet& dataSet);
    void PEDIDOSBeforeClose(TClientDataSet& dataSet);
    void PEDIFORMBeforeClose(TClientDataSet& dataSet);
    // Applies and then marks the work area's order as changed.
    void CONTASPRAfterPost(TClientDataSet& dataSet);
    void CLIENTESAfterPost(TClientDataSet& dataSet);
    void cds_ConfigServidorAfterPost(TClientDataSet& dataSet);
    void FormulasBeforeClose(TClientDataSet& dataSet);

    // Each error handler only shows the error text, in some cases with a prefix or the class name,
    // and changes no argument.
    void PEDIDOSPostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void PEDIDOSReconcileError(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind kind,
                               TReconcileAction& action);
    void PEDIFORMReconcileError(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind kind,
                                TReconcileAction& action);
    void MovestPostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void MovestReconcileError(TClientDataSet& dataSet, EReconcileError& error, TUpdateKind kind,
                              TReconcileAction& action);
    void EstLotePostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
    void cdsConfigPostError(TClientDataSet& dataSet, EDatabaseError& error, TDataAction& action);
};

// The module, from its creation to its end.
extern TDM* DM;

}  // namespace velkoran
