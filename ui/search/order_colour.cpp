#include "ui/search/order_colour.h"

#include "data/modules/tdm2.h"

namespace velkoran {

TColor ToTColor(const QColor& colour) {
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

QColor ToQColor(TColor colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

bool StoreOrderPanelColour(TDM2& dm2, const QString& orderType, TColor colour) {
    const char* column = nullptr;
    if (orderType == QLatin1String("Pedido"))
        column = "CORFUNDO";
    else if (orderType == QLatin1String("Repos") || orderType == QLatin1String("Cancel"))
        column = "COR";
    if (column == nullptr)
        return false;
    TClientDataSet& config = dm2.Config;
    config.Open();
    config.Edit();
    config.FieldByName(QLatin1String(column)).SetAsInteger(colour);
    config.Post();
    config.Close();
    return true;
}

}  // namespace velkoran

#include <QColorDialog>
#include <QPalette>
#include <QWidget>

namespace velkoran {

void ApplyOrderPanelColour(QWidget& panel, TDM2& dm2, const QString& orderType,
                           const QColor& colour) {
    QPalette colours = panel.palette();
    colours.setColor(QPalette::Window, colour);
    panel.setPalette(colours);
    panel.setAutoFillBackground(true);
    StoreOrderPanelColour(dm2, orderType, ToTColor(colour));
}

void PainelPedidosDblClick(QWidget& panel, TDM2& dm2, const QString& orderType) {
    const QColor colour = QColorDialog::getColor(panel.palette().color(QPalette::Window), &panel);
    if (colour.isValid())
        ApplyOrderPanelColour(panel, dm2, orderType, colour);
}

}  // namespace velkoran
