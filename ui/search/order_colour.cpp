#include "ui/search/order_colour.h"

#include "data/modules/tdm2.h"
#include "data/rules/work_area_state.h"

#include <QColorDialog>
#include <QPalette>
#include <QWidget>

namespace velkoran {

TColor ToTColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor ToQColor(TColor colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool StoreOrderPanelColour(TDM2& dm2, const QString& orderType, TColor colour) {
    const bool ordinary = orderType == QLatin1String("Pedido");
    if (!ordinary && orderType != QLatin1String("Repos") && orderType != QLatin1String("Cancel"))
        return false;
    // The colours the screen shows for the rest of the run; CONFIG is read again only when an
    // ordinary order becomes current.
    WorkAreaState& state = WorkArea();
    state.ScreenBackground = colour;
    if (!ordinary)
        state.OrderColour = colour;
    TClientDataSet& config = dm2.Config;
    config.Open();
    config.Edit();
    config.FieldByName(QLatin1String(ordinary ? "CORFUNDO" : "COR")).SetAsInteger(colour);
    config.Post();
    config.Close();
    return true;
}

void ApplyOrderPanelColour(QWidget& panel, TDM2& dm2, const QString& orderType,
                           const QColor& colour) {
    // A raised panel paints itself in the button colour, which its buttons share; the chosen
    // colour is the panel's own window colour.
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, colour);
    panel.setPalette(colours);
    panel.setBackgroundRole(QPalette::Window);
    panel.setAutoFillBackground(true);
    StoreOrderPanelColour(dm2, orderType, ToTColor(colour));
}

void PainelPedidosDblClick(QWidget& panel, TDM2& dm2, const QString& orderType) {
    const QColor colour = QColorDialog::getColor(panel.palette().color(QPalette::Window), &panel);
    if (colour.isValid())
        ApplyOrderPanelColour(panel, dm2, orderType, colour);
}

}  // namespace velkoran
