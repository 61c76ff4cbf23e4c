#pragma once

#include <QString>

namespace velkoran {

// Column lists that the run-time SQL texts put between "select " and " from". The formula
// lists are set when the main window is created, the others at every activation.
extern QString CamposFormulas;  // FORMULAS
extern QString CamposCompForm;  // COMPFORM
extern QString CamposMovest;    // MOVEST
extern QString CamposConvenio;  // CONVENIO
extern QString CamposCompras;   // COMPRAS
extern QString CamposComponen;  // COMPONEN
extern QString CamposClientes;  // CLIENTES
extern QString CamposMedicos;   // MEDICOS
extern QString CamposContasPR;  // CONTASPR
extern QString CamposItens;     // ITENS
extern QString CamposEntregar;  // ENTREGAR
extern QString CamposPedidos;   // PEDIDOS
extern QString CamposPedidosA;  // PEDIDOS aliased A
extern QString CamposEstoq;     // ESTLOTE A joined with COMPONEN B

void SetFormulaColumnLists();
void SetColumnLists();

}  // namespace velkoran
