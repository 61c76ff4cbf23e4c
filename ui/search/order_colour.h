#pragma once

#include "ui/tcolor.h"

#include <QColor>
#include <QString>

class QWidget;

namespace velkoran {

class TDM2;

// Colours as the framework stores them (0x00BBGGRR) and as Qt paints them.
TColor ToTColor(const QColor& colour);
QColor ToQColor(TColor colour);

// The colour chosen for the order panel while an order of this type is current: an ordinary
// order ("Pedido") keeps it in CONFIG.CORFUNDO, a replacement or cancelled one ("Repos",
// "Cancel") in CONFIG.COR, as an integer, and it is the screen's colour for that type for the
// rest of the run. Other types keep nothing. True when it was stored.
bool StoreOrderPanelColour(TDM2& dm2, const QString& orderType, TColor colour);

// The order panel (PainelPedidos) painted in the colour, which is stored for the order type.
void ApplyOrderPanelColour(QWidget& panel, TDM2& dm2, const QString& orderType,
                           const QColor& colour);

// PainelPedidosDblClick: the colour dialog, then the colour applied when one was chosen.
void PainelPedidosDblClick(QWidget& panel, TDM2& dm2, const QString& orderType);

}  // namespace velkoran
