#include "data/rules/shown_order.h"

#include "data/modules/tdm2.h"
#include "data/rules/work_area_state.h"
#include "framework/columns.h"

namespace velkoran {

QString OrderNumberText(const TClientDataSet& orders) {
    const QString station = Column(orders, "ESTACAO").AsString();
    const QString number = Column(orders, "NPEDIDO").AsString();
    if (station.isEmpty() || number.isEmpty())
        return {};
    return station + QStringLiteral(".") + number;
}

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

bool OrderEditable(const TClientDataSet& orders) {
    return Column(orders, "IMPORTADO").AsString() != QLatin1String("T");
}

}  // namespace velkoran
