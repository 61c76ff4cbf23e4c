/*
 * Handles the health-unit dialog's data work over the client, order and agreement datasets. The
 * list searches reopen DM.CLIENTES through ReopenClients with a name or telephone prefix, then
 * move the cursor. CopyUnitIntoOrder and KeepUnitValues carry the chosen unit into the order and
 * into HealthUnitValues. ApplyAgreement reads the order's CONVENIO and sets the payment form from
 * the agreement's TIPO, running ApplyClassDiscount over the items for two of those types before
 * the totals. TaxpayerProblem and ClientRegisterCommandLine serve the correction of a unit's CPF
 * or CNPJ.
 */
#include "ui/form3/health_unit_data.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/modules/tdm4.h"
#include "data/rules/check_digits.h"
#include "data/rules/order_totals.h"
#include "data/rules/sql_helpers.h"
#include "framework/columns.h"
#include "platform/clock.h"
#include "platform/delphi_strings.h"
#include "platform/exceptions.h"
#include "platform/format_float.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

// Prefix lengths for the LIKE searches: "Posto Central" searches on its first five characters,
// "Posto%", and "3322-1100" on its first four, "3322%".
constexpr int kNamePrefix = 5;
constexpr int kPhonePrefix = 4;

// Every query here keeps the TIPO = 5 filter, and condition is appended right after it. So
// condition must be empty or begin with " AND", and each of its named parameters must be in
// params.
void ReopenClients(const QString& condition, const TParams& params, const QString& orderBy) {
    ReopenDetail(DM->CLIENTES,
                 "select " + DesignedColumns("TDM", DM->SQLDS_Clientes) +
                     " from CLIENTES where TIPO = 5" + condition + " order by " + orderBy,
                 params);
}

TParams OneParam(const char* name, const QString& value) {
    TParams params;
    params.SetValue(QLatin1String(name), value);
    return params;
}

// A value for LIKE that matches every text starting with the prefix.
QString StartingWith(const QString& prefix) {
    return prefix + QLatin1Char('%');
}

// One argument of a command line, quoted so that the program receives it unchanged.
QString Quoted(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            backslashes = backslashes * 2 + 1;
        quoted += QString(backslashes, QLatin1Char('\\')) + c;
        backslashes = 0;
    }
    return quoted + QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
}

// The items of the order, read again with their products, take the agreement's class discounts.
void ApplyClassDiscounts(const QString& agreement) {
    // The loop moves the ITENS cursor past the last row. For each item it reopens DM.COMPONEN on
    // the item's CODPROD and uses that product's FAMILIA as the class. An item whose product is
    // not found keeps its discount.
    TClientDataSet& items = DM2->ITENS;
    if (!items.Active())
        return;
    TClientDataSet& products = DM->COMPONEN;
    for (items.First(); !items.Eof(); items.Next()) {
        ReopenDetail(products,
                     "Select " + DesignedColumns("TDM", DM->SQLDS_Componen) +
                         " from COMPONEN where CODIGO = :CODIGO",
                     OneParam("CODIGO", Text(items, "CODPROD")));
        if (!products.IsEmpty())
            ApplyClassDiscount(items, agreement, Text(products, "FAMILIA"));
    }
    products.Close();
}

}  // namespace

// Example: postcode "01000-000", a 25-character complement, city "Recife" and state "PE" give
// "01000-000", the complement's first 18 characters, "Recife" and "PE", with two blanks between
// each.
QString AddressLine2(const QString& postcode, const QString& complement, const QString& city,
                     const QString& state) {
    const QString gap = QStringLiteral("  ");
    return postcode + gap + complement.left(18) + gap + city.left(20) + gap + state;
}

void KeepUnitValues(const TClientDataSet& clients, HealthUnitValues& values, bool withCredit) {
    values.Address1 = Text(clients, "ENDERECO");
    values.Address2 = AddressLine2(Text(clients, "CEP"), Text(clients, "COMPLEMENTO"),
                                   Text(clients, "CIDADE"), Text(clients, "ESTADO"));
    // Without withCredit, the credit fields keep whatever the values held before.
    if (!withCredit)
        return;
    values.CreditLimit = Column(clients, "LIMITECREDITO").AsFloat();
    values.CreditUsed = Column(clients, "CREDITOUTILIZADO").AsFloat();
}

void ShowUnitsLike(const QString& name, const QString& phone) {
    // Only the name's prefix is upper-cased, and it is matched against upper(NOME). So "posto
    // central" finds "POSTO%" whatever case is stored. Locate needs both NOME and FONE to match.
    ReopenClients(QStringLiteral(" AND upper(NOME) LIKE :NOME"),
                  OneParam("NOME", StartingWith(AnsiUpperCase(name.left(kNamePrefix)))),
                  QStringLiteral("NOME, FONE"));
    if (!name.isEmpty())
        IgnoringErrors([&] { DM->CLIENTES.Locate(QStringLiteral("NOME;FONE"), {name, phone}); });
}

// Names count, not rows: a name stored twice is still the one unit typed.
int CountUnitsNamed(const QString& name) {
    return QueryValue(DM->SQLQuery1,
                      QStringLiteral("Select Count(distinct nome) as CTN from Clientes where "
                                     "TIPO = 5 AND NOME = :NOME"),
                      OneParam("NOME", name))
        .toInt();
}

void OpenUnitsNamed(const QString& name) {
    ReopenClients(QStringLiteral(" AND NOME = :NOME"), OneParam("NOME", name),
                  QStringLiteral("NOME"));
    DM->CLIENTES.First();
}

void OpenUnitListNear(const QString& name) {
    // Here the prefix is not upper-cased, so it matches NOME in the case typed. When nothing
    // matches, every unit is listed, so FindNearest still has rows.
    ReopenClients(QStringLiteral(" AND NOME like :NOME"),
                  OneParam("NOME", StartingWith(name.left(kNamePrefix))), QStringLiteral("NOME"));
    if (DM->CLIENTES.IsEmpty())
        ReopenClients(QString(), TParams(), QStringLiteral("NOME"));
    IgnoringErrors([&] { DM->CLIENTES.FindNearest({name}); });
}

void OpenUnitsByPhone(const QString& typed) {
    ReopenClients(QStringLiteral(" AND FONE LIKE :FONE"),
                  OneParam("FONE", StartingWith(typed.left(kPhonePrefix))), QStringLiteral("FONE"));
    IgnoringErrors([&] {
        // FindNearest runs only when FindKey finds no row with exactly the typed telephone.
        if (!DM->CLIENTES.FindKey({typed}))
            DM->CLIENTES.FindNearest({typed});
    });
}

void CopyUnitIntoOrder(const TClientDataSet& clients, TClientDataSet& order, bool withAgreement) {
    // Pairs each client column with the order column it fills. The names differ only for ESTACAO,
    // which fills ESTACAOCLIENTE, and IDENTIDADE, which fills NUMDOCUMENTO.
    const char* const kSame[][2] = {{"NOME", "NOME"},
                                    {"FONE", "FONE"},
                                    {"ESTACAO", "ESTACAOCLIENTE"},
                                    {"TIPODOCUMENTO", "TIPODOCUMENTO"},
                                    {"IDENTIDADE", "NUMDOCUMENTO"},
                                    {"UFEMISSAODOCUMENTO", "UFEMISSAODOCUMENTO"},
                                    {"ORGAOEXPEDIDOR", "ORGAOEXPEDIDOR"}};
    for (const auto& [from, to] : kSame)
        Column(order, to).SetAsString(Text(clients, from));
    // The unit's seller takes the order over; a unit without one would leave the order in no
    // seller's work area, gone from the clerk's open orders.
    const QString seller = Text(clients, "VENDEDOR");
    if (!seller.isEmpty())
        Column(order, "VENDEDOR").SetAsString(seller);
    Column(order, "CODIGOCLIENTE").SetValue(Column(clients, "CODIGO").Value());
    if (withAgreement)
        Column(order, "CONVENIO").SetAsString(Text(clients, "CONVENIO"));
}

// With no agreement, a Convênio or Crediário payment becomes Dinheiro, dated today at midnight.
// Type Particular sets Crediário and type Empresa sets Convênio; both clear the payment date, then
// apply the class discounts and totals. Any other type leaves the payment form as the steps before
// left it.
void ApplyAgreement(TClientDataSet& order, HealthUnitValues& values) {
    const QString agreement = Text(order, "CONVENIO");
    if (agreement.isEmpty()) {
        const QString payment = Text(order, "FORMAPAGAMENTO");
        if (payment == QStringLiteral("Convênio") || payment == QStringLiteral("Crediário")) {
            order.Edit();
            Column(order, "FORMAPAGAMENTO").SetAsString(QStringLiteral("Dinheiro"));
            Column(order, "DATAPAGAMENTO").SetAsDateTime(QDateTime(Today(), QTime(0, 0)));
            order.Post();
        }
        return;
    }
    TClientDataSet& agreements = DM4->Convenios;
    ReopenDetail(agreements,
                 "Select " + DesignedColumns("TDM4", DM4->SQLDS_Convenio) +
                     " from CONVENIO where CONVENIO = :CONVENIO",
                 OneParam("CONVENIO", agreement));
    const bool found = !agreements.IsEmpty();
    // A type left over from another unit must not choose this order's payment.
    values.AgreementType = found ? Text(agreements, "TIPO") : QString();
    agreements.Close();
    if (!found) {
        ShowMessage(QStringLiteral("Convênio não identificado. Favor verificar..."));
        order.Edit();
        Column(order, "FORMAPAGAMENTO").Clear();
    }
    const bool privateClient = values.AgreementType == QLatin1String("Particular");
    if (!privateClient && values.AgreementType != QLatin1String("Empresa"))
        return;
    order.Edit();
    Column(order, "DATAPAGAMENTO").Clear();
    Column(order, "FORMAPAGAMENTO")
        .SetAsString(privateClient ? QStringLiteral("Crediário") : QStringLiteral("Convênio"));
    order.Post();
    ApplyClassDiscounts(agreement);
    RecalcOrderTotals();
}

// A discount applies only when DESCPCLA returns a row whose CONVENIO and CLASSE equal the ones
// asked for. A percentage above 100 is replaced before the maximum check, so the replacement is
// capped too.
void ApplyClassDiscount(TClientDataSet& item, const QString& agreement, const QString& family) {
    if (agreement.isEmpty() || family.isEmpty())
        return;
    TSQLQuery& query = DM->SQLQuery1;
    query.Close();
    query.SetSQL(
        QStringLiteral("Select CONVENIO, CLASSE, DESCONTO, CODCLASSE, CODCONVENIO from "
                       "DESCPCLA where CONVENIO = :CONVENIO and CLASSE = :CLASSE"));
    query.Params.SetValue(QStringLiteral("CONVENIO"), agreement);
    query.Params.SetValue(QStringLiteral("CLASSE"), family);
    query.Open();
    const bool matches = query.RecordCount() > 0 &&
                         query.FieldByName(QStringLiteral("CONVENIO")).AsString() == agreement &&
                         query.FieldByName(QStringLiteral("CLASSE")).AsString() == family;
    double percent = matches ? query.FieldByName(QStringLiteral("DESCONTO")).AsFloat() : 0;
    query.Close();
    if (!matches)
        return;
    if (percent > 100)
        percent = LastAcceptedItemDiscount();
    const double maximum = Column(item, "DESCMAX").AsFloat();
    if (percent > maximum) {
        ShowMessage(Text(item, "DESCRICAO") + QStringLiteral("\rDesconto máximo permitido: ") +
                    FormatFloat(QStringLiteral("0.00"), maximum) + QLatin1Char('%'));
        percent = maximum;
    }
    // Example: VALTOT 200, a class discount of 10 and DESCMAX 8 show the maximum message, then
    // store DESCPERC 8, DESCDIN 16 and VALFINAL 184.
    const double total = Column(item, "VALTOT").AsFloat();
    const double discount = total * percent / 100;
    item.Edit();
    Column(item, "DESCPERC").SetAsFloat(percent);
    Column(item, "DESCDIN").SetAsFloat(discount);
    Column(item, "VALFINAL").SetAsFloat(total - discount);
    item.Post();
}

QString TaxpayerProblem(const QString& number, bool orderUnit, bool* opensRegister) {
    // Clearing the flag first leaves it false on every early return. Only a number of another
    // length on the order's unit, such as "123", sets it.
    if (opensRegister != nullptr)
        *opensRegister = false;
    if (number.size() == 11)
        return ValidateCPF(number) ? QString() : QStringLiteral("CPF inválido. Favor corrigir.");
    if (number.size() == 14)
        return ValidateCNPJ(number) ? QString() : QStringLiteral("CNPJ inválido. Favor corrigir.");
    if (number.isEmpty())
        return {};
    if (!orderUnit)
        return QStringLiteral("CNPJ inválido. Favor corrigir.");
    if (opensRegister != nullptr)
        *opensRegister = true;
    return QStringLiteral(
        "CNPJ/CPF inválido. Favor corrigir. A correção do CPF/CNPJ deve ser feita diretamente na "
        "tela principal do Cadastro de Clientes. Por isso ela será aberta agora.");
}

QString ClientRegisterCommandLine(const QString& program, const QString& name,
                                  const QString& phone) {
    // The program's name ends at its closing quote; backslashes in it are its own.
    return QLatin1Char('"') + program + QStringLiteral("\" ") + Quoted(name) + QLatin1Char(' ') +
           Quoted(phone);
}

}  // namespace velkoran
