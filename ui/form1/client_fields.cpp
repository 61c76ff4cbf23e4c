/*
 * Rules behind the order screen's client header, working on the data modules' datasets. A typed
 * name, or the telephone typed in the bed-number field, is matched to a health unit in
 * DM->CLIENTES and written into DM2->PEDIDOS. The responsible is validated and saved as the
 * default, focus is steered when the seller is missing, and the date calendar is refused without
 * an open order. Each write to the order posts it and puts it straight back into edit, so the
 * screen keeps editing the same record.
 */
#include "ui/form1/client_fields.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"

#include <QComboBox>
#include <QWidget>

namespace velkoran {

namespace {

// Characters of the bed-number text kept as the telephone prefix: "33441234" filters the query
// with FONE like "3344%".
constexpr int kPhonePrefix = 4;
constexpr int kSmallestName = 100000;

QString ClientText(const char* column) {
    return DM->CLIENTES.FieldByName(QLatin1String(column)).AsString();
}

// The order takes the unit's name and telephone and is saved.
void TakeUnit(const QString& name, const QString& phone) {
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    order.FieldByName(QStringLiteral("NOME")).SetAsString(name);
    order.FieldByName(QStringLiteral("FONE")).SetAsString(phone);
    order.Post();
    // Back into edit so the screen's bound fields go on editing the order after the post.
    order.Edit();
    DM->CLIENTES.Close();
}

void ReopenUnits(const QString& condition, const TParams& params, const QString& orderBy) {
    ReopenDetail(DM->CLIENTES,
                 "Select " + DesignedColumns("TDM", DM->SQLDS_Clientes) +
                     " from CLIENTES WHERE TIPO = 5" + condition + " order by " + orderBy,
                 params);
}

}  // namespace

ClientLookup LookupClientByNameOrPhone(const QString& name, const QString& bedNumber) {
    TClientDataSet& order = DM2->PEDIDOS;
    if (name.isEmpty()) {
        order.Edit();
        order.FieldByName(QStringLiteral("FONE")).Clear();
        order.Post();
        order.Edit();
        return ClientLookup::NameEmpty;
    }
    TClientDataSet& units = DM->CLIENTES;
    ReopenUnits(QString(), TParams(), QStringLiteral("NOME"));
    // On the NOME-ordered list this lands on the first unit at or after the typed name; the
    // equality check below tells an exact hit from a near one.
    units.FindNearest({name});
    bool ambiguous = false;
    if (!units.IsEmpty() && ClientText("NOME") == name) {
        const QString phone = ClientText("FONE");
        const TBookmark found = units.GetBookmark();
        units.Next();
        // The last unit of the list has no next one: its name is its own.
        const bool alone = units.Eof() || ClientText("NOME") != name;
        // Ambiguous only when the next unit has the same name but another telephone; the same name
        // with the same telephone falls through to the telephone search.
        ambiguous = !alone && ClientText("FONE") != phone;
        units.GotoBookmark(found);
        if (alone) {
            TakeUnit(name, phone);
            return ClientLookup::TakenByName;
        }
    }
    if (bedNumber.isEmpty() || ambiguous)
        return ClientLookup::NeedsDialog;
    TParams prefix;
    prefix.SetValue(QStringLiteral("FONE"), bedNumber.left(kPhonePrefix) + QLatin1Char('%'));
    ReopenUnits(QStringLiteral(" AND FONE like :FONE"), prefix, QStringLiteral("FONE"));
    // FindKey on the FONE-ordered result needs the whole bed-number text to equal a telephone; the
    // prefix only narrows the query.
    if (!units.FindKey({bedNumber}))
        return ClientLookup::NeedsDialog;
    TakeUnit(ClientText("NOME"), ClientText("FONE"));
    return ClientLookup::TakenByPhone;
}

bool ResponsibleRefused(const QString& text) {
    try {
        // Only whole numbers are judged: "12345" is refused, while "100000" and "Maria" pass,
        // because text that fails StrToInt counts as a name.
        return StrToInt(text) < kSmallestName;
    } catch (const EConvertError&) {
        return false;
    }
}

void SaveDefaultResponsible(const QString& text) {
    TClientDataSet& defaults = DM2->Padrao;
    defaults.Open();
    defaults.Edit();
    defaults.FieldByName(QStringLiteral("RECEBIDOPOR")).SetAsString(text);
    defaults.Post();
}

void CheckSellerName(const SellerFields& fields) {
    if (fields.itemSearchPanel->isVisible()) {
        fields.productCode->setFocus(Qt::OtherFocusReason);
        return;
    }
    QComboBox* responsible = fields.responsible;
    if (!responsible->currentText().isEmpty())
        return;
    ShowMessage(QStringLiteral("ATENÇÃO: O nome do vendedor não foi informado."));
    const bool codeAsked = fields.codePanel != nullptr && fields.codePanel->isVisible();
    if (responsible->isEnabled() && responsible->isVisible() && !codeAsked)
        responsible->setFocus(Qt::OtherFocusReason);
}

void OrderDateLeft(const SellerFields& fields, bool mandatoryAttendant) {
    if (mandatoryAttendant && fields.responsible->currentText().isEmpty())
        CheckSellerName(fields);
}

bool CalendarRefused() {
    const TClientDataSet& orders = DM2->PEDIDOS;
    const bool open = orders.Active() && !orders.IsEmpty();
    const QDate date =
        open ? orders.FieldByName(QStringLiteral("DATAPEDIDO")).AsDateTime().date() : QDate();
    // An invalid date, which is what no open order gives, and any date before 2000 both count as
    // having no order.
    if (date.isValid() && date >= QDate(2000, 1, 1))
        return false;
    ShowMessage(QStringLiteral("Primeiro abra um novo pedido."));
    return true;
}

}  // namespace velkoran
