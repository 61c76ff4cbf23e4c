#include "app/startup/screen_values.h"

namespace velkoran {

int CustomColour01 = 0;
int CustomColour02 = 0;
int CustomColour03 = 0;
int CustomColour04 = 0;
int CustomColour05 = 0;
int CustomColour06 = 0;

std::int32_t SupervisorKeyNumber = 0;
int AutoLogoffMinutes = 0;
int DailyFormulaCapacity = 0;
int DeliveryDaysAfterFriday = 0;
int DeliveryDaysMonToThu = 0;
bool UseOrderNumberMask = false;
QString OrderNumberMask;
QDate DefaultDeliveryDate;

QString CompanyName;
QString CompanyCNPJ;

QChar SavedDecimalSeparator;
QChar SavedThousandSeparator;

bool ProductEntryPending = false;

}  // namespace velkoran
