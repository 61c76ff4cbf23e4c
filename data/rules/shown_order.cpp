#include "data/rules/shown_order.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/work_area_state.h"
#include "data/settings/site_settings.h"
#include "framework/columns.h"

#include <QStringList>

namespace velkoran {

namespace {

bool PreSaleLocksType(const SiteSettings& settings) {
    return QStringList{"Utiliza ECF", "Utiliza ECF ATS", "Utiliza ECF Brondessa"}.contains(
               settings.FiscalPrinterChoice) &&
           settings.DavEcfActive != YesNo::Nao;
}

// After the warning on leaving an unprinted order the cursor goes back to that order (true);
// otherwise the warning may show again on the next attempt (false).
bool ReturnToUnprintedOrder(TDM2& dm2) {
    const WorkAreaState& state = WorkArea();
    if (!state.UnprintedRefusal) {
        dm2.UnprintedWarningShown = false;
        return false;
    }
    // The return scrolls again; the order reached is shown from that scroll, with the refusal
    // cleared by it.
    dm2.PEDIDOS.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {state.WarnedStation, state.WarnedOrder});
    return true;
}

}  // namespace

QString OrderNumberText(const TClientDataSet& orders) {
    const QString station = Column(orders, "ESTACAO").AsString();
    const QString number = Column(orders, "NPEDIDO").AsString();
    if (station.isEmpty() || number.isEmpty())
        return {};
    return station + QStringLiteral(".") + number;
}

bool BeginOrderShow(TDM2& dm2) {
    WorkArea().OrderChanged = false;
    return ReturnToUnprintedOrder(dm2);
}

bool OrderEditable(const TClientDataSet& orders) {
    return Column(orders, "IMPORTADO").AsString() != QLatin1String("T");
}

bool OrderTypeLocked(const TClientDataSet& orders) {
    return Column(orders, "NPED").AsInteger() != 0 && PreSaleLocksType(Settings());
}

bool SearchFoundItems() {
    return DM != nullptr && DM->ITENS.Active() && !DM->ITENS.IsEmpty();
}

int OpenOrderCount(const TClientDataSet& orders) {
    if (!orders.Active())
        return 0;
    return orders.RecordCount() + (orders.State() == TDataSetState::dsInsert ? 1 : 0);
}

void HoldShownOrderInEdit(TClientDataSet& orders) {
    if (!orders.IsEmpty())
        IgnoringErrors([&orders] { orders.Edit(); });
}

}  // namespace velkoran
