#pragma once

#include <QString>

#include "framework/client_dataset.h"
#include "framework/params.h"

namespace velkoran {

// The handler every module binds to AfterPost, AfterDelete and BeforeClose: the change goes to
// the server at once (ApplyUpdates with the module's MaxErrors) and the rows are read again.
//   PEDIDOS.AfterPost = ApplyAndRefresh(-1);
TClientDataSet::TNotifyEvent ApplyAndRefresh(int maxErrors);

// Master/detail without a framework link: on the master's AfterScroll the detail closes, its
// SQL dataset (the detail's provider's dataset) takes the new SELECT with the master's key
// values bound as parameters, and the detail opens again.
//   ReopenDetail(ITENS, "select ... from ITENS where NPEDIDO = :NPEDIDO", params);
void ReopenDetail(TClientDataSet& detail, const QString& select, const TParams& params);

}  // namespace velkoran
