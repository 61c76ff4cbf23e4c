#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace velkoran {

// The client, responsible and date fields of the order screen, as far as they are rules over
// the data modules; the screen's handlers call them.

// What the look-up of a typed health-unit name did.
enum class ClientLookup {
    NameEmpty,     // no name: the order's telephone was cleared
    TakenByName,   // one unit has the name: its name and telephone are the order's
    TakenByPhone,  // the bed-number text is a unit's telephone: that unit is the order's
    NeedsDialog,   // nothing conclusive: the health-unit dialog must be shown
};

// Looks the order's typed name up among the health units (DM.CLIENTES) and copies a
// conclusive match into the work-area order (DM2.PEDIDOS, left in edit). Two units of the
// name with different telephones always need the dialog; a name not found, or found twice
// with one telephone, is tried as the telephone typed in the bed-number field.
ClientLookup LookupClientByNameOrPhone(const QString& name, const QString& bedNumber);

// A responsible typed as a number below 100000 (a seller's code, not a name) is refused.
bool ResponsibleRefused(const QString& text);

// The responsible typed on the order screen becomes the work area's default for new orders
// (DM2.Padrao).
void SaveDefaultResponsible(const QString& text);

// The controls the seller check looks at.
struct SellerFields {
    QWidget* itemSearchPanel;  // PainelPesqItem
    QWidget* productCode;      // EditCodProd
    QComboBox* responsible;    // DBEdit18
    QWidget* codePanel;        // PainelSenha
};

// While the item search shows, the focus goes back to its product code; otherwise an empty
// responsible is told once and takes the focus when it can. While the supervisor's code is
// asked for, the focus stays on the code: the responsible taking it back would ask again, and
// its leaving would warn again, without end.
void CheckSellerName(const SellerFields& fields);

// Leaving the order-date field: with the setting "ATENDENTE OBRIGATORIO" at "Sim" and no
// responsible, the seller check runs.
void OrderDateLeft(const SellerFields& fields, bool mandatoryAttendant);

// The order-date calendar opens only over an open order: with no order, or an order dated
// before 01/01/2000, the clerk is told to open one first (true).
bool CalendarRefused();

}  // namespace velkoran
