#pragma once

#include <QDate>
#include <QString>

namespace velkoran {

class TClientDataSet;
class TDM;
class TDM2;

// The rules TDM runs on the events of the central database's datasets: the delivery state of
// a posted order and the daily compounding capacity, the detail queries that follow their
// masters, the cascades on delete, and the numbering of health units and receivables.
void BindCentralRules(TDM& dm);

// Sends the clients' changes and reads them again. A new health unit whose code another client
// took in the meantime takes the next free code and is saved again, so that no code is ever
// handed out twice; any other failure raises as the apply does.
void ApplyClients(TDM& dm, TClientDataSet& clients);

// The delivery date the capacity is watched for: set at start-up to the default delivery
// date of the work area, then moved by each roll-over.
void SetWorkingDeliveryDate(const QDate& date);
QDate WorkingDeliveryDate();

// The capacity roll-over: when the formulas of orders and restockings due on the default
// delivery date reach the daily capacity, the default moves to the next day (past a Sunday)
// and the user is told.
void AjustaDataEntrega(TDM& dm, TDM2& dm2);

// What a posted central order says of its delivery: every order but a quote is pending.
QString PostedDeliveryState(const QString& orderType, const QString& deliveryState);

// Whether the formulas due on the working delivery date reach the daily capacity.
bool DeliveryCapacityReached(TDM& dm);

// After an order was written centrally: when the formulas due on the working delivery date
// reach the daily capacity, the roll-over runs.
void WatchDeliveryCapacity(TDM& dm);

}  // namespace velkoran
