#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace velkoran {

// Values the main window's start-up prepares for the order screen and the printouts.

// Colours of the site, from the colour table (defaults when it cannot be read).
extern int CustomColour01;
extern int CustomColour02;
extern int CustomColour03;
extern int CustomColour04;
extern int CustomColour05;
extern int CustomColour06;

extern QDate DefaultDeliveryDate;  // the delivery date left in the defaults table

// The number separators in force before the activation switched them to "." and ",".
extern QChar SavedDecimalSeparator;
extern QChar SavedThousandSeparator;

extern bool ProductEntryPending;  // a product entry is under way on the order screen

}  // namespace velkoran
