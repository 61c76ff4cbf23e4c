/*
 * Decides whether the current order is locked against editing, from the site's lock setting, VETF,
 * the order type and the supervisor unlock flag.
 */
#include "data/rules/edit_lock.h"

#include "data/modules/edit_unlock.h"
#include "data/settings/site_settings.h"
#include "framework/client_dataset.h"
#include "framework/field.h"

namespace velkoran {

bool OrderEditLocked(const QString& lockSetting, const QString& vetf, const QString& orderType,
                     bool unlocked) {
    // mid(1, 1) is VETF's second character, so a VETF shorter than two characters is never locked.
    return lockSetting != QLatin1String(kNoEditLock) && vetf.mid(1, 1) == QLatin1String("1") &&
           orderType != QStringLiteral("Orçam") && !unlocked;
}

bool OrderEditLocked(const TClientDataSet& orders) {
    return OrderEditLocked(
        Settings().LockOrderAfterPrint, orders.FieldByName(QStringLiteral("VETF")).AsString(),
        orders.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString(), OrderEditUnlocked);
}

}  // namespace velkoran
