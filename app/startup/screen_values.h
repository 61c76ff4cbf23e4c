#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>

namespace velkoran {

// Values the main window's start-up prepares for the order screen and the printouts.

// Colours of the site, from the colour table (defaults when it cannot be read).
extern int CustomColour01;
extern int CustomColour02;
extern int CustomColour03;
extern int CustomColour04;
extern int CustomColour05;
extern int CustomColour06;

extern std::int32_t SupervisorKeyNumber;  // from "adic.txt"; unlocks a closed order
extern int AutoLogoffMinutes;             // idle minutes that end a remembered logon
extern int DailyFormulaCapacity;          // 100000 means no limit
extern int DeliveryDaysAfterFriday;
extern int DeliveryDaysMonToThu;
extern bool UseOrderNumberMask;
extern QString OrderNumberMask;
extern QDate DefaultDeliveryDate;  // the delivery date left in the defaults table

// The company record, checked at every activation of the main window; 60 characters each.
extern QString CompanyName;
extern QString CompanyCNPJ;

// The number separators in force before the activation switched them to "." and ",".
extern QChar SavedDecimalSeparator;
extern QChar SavedThousandSeparator;

extern bool ProductEntryPending;  // a product entry is under way on the order screen

}  // namespace velkoran
