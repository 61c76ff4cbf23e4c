/*
 * Defines the storage of the site settings that settings.h declares.
 */
#include "app/settings/settings.h"

namespace velkoran {

// Each text setting has static storage, so it starts as an empty text until something assigns it.
QString CentralServerAddress;
QString BackupServerAddress;
QString SharedFolderName;
QString SystemArea;
QString RequisitionModel;
QString MandatoryAttendant;
QString ShowDiscountOnRequisition;
QString RequisitionWidth;
QString ShowAgreementOnRequisition;
QString FeedAfterRequisition;
QString RequisitionLeftMargin;
QString FormatClientName;
QString ShowAddressOnRequisition;
QString RequisitionCopies;
QString IncludeNoteOnRequisition;
QString DeliveryDaysAfterFridayText;
QString DeliveryDaysMonToThuText;
QString LockOrderAfterPrint;
QString MandatoryRequisitionPrint;
QString PrintOrdinanceHeader;
QString UpdateDatesOnTypeChange;
QString ShowCashierFields;
QString AgreementFieldText;
QString DefaultLaboratory;
QString DefaultAgreementName;
QString MandatoryDeliveryRoute;
QString AutoLogoffMinutesText;
QString UseHomeopathySurcharges;
QString IncludeOrderKindOnRequisition;
QString OrderNumberMaskText;
QString FiscalPrinterChoice;
QString MandatoryClientNamePhone;
QString DavEcfActive;
QString DailyFormulaCapacityText;
QString SortPrescriptionBookByCode;
QString OrderSearchDays;
QString RequisitionPrinterType;

// The integer settings start at zero.
int ScreenBackgroundColour = 0;
int PatientRevisitDays = 0;
// Starts false, as for a file that lacks the revisit label.
bool PatientRevisitDaysFound = false;

}  // namespace velkoran
