/*
 * Storage of the shared start-up values. The colours start at 0, the date and separators start
 * null, and no product entry is pending.
 */
#include "app/startup/screen_values.h"

namespace velkoran {

int CustomColour01 = 0;
int CustomColour02 = 0;
int CustomColour03 = 0;
int CustomColour04 = 0;
int CustomColour05 = 0;
int CustomColour06 = 0;

QDate DefaultDeliveryDate;

QChar SavedDecimalSeparator;
QChar SavedThousandSeparator;

bool ProductEntryPending = false;

}  // namespace velkoran
