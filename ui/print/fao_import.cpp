/*
 * Imports the components of the formula open in DM.Formulas as items of the current work-area
 * order. Each COMPFORM row's stored name is completed with the potencies and scale, matched
 * exactly to a ready-made product in COMPONEN, and appended to DM2.ITENS. All appends run in one
 * work-area transaction. On failure, the transaction is rolled back, the order and items are
 * reread, the formula datasets are closed and the error is raised again.
 */
#include "ui/print/fao_import.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/catalog.h"
#include "platform/prompts.h"

namespace velkoran {

QString CompleteComponentName(const QString& stored, const QString& potency1,
                              const QString& potency2, const QString& scale) {
    // The check for "6lm" comes before "3lm". For example, "X 6lm" with potency 1 "36" and scale
    // "LM" loses " 6lm" and becomes "X36lm", while "X 3lm" with potency 2 "3" loses "3lm" and
    // becomes "X 3lm".
    if (stored.endsWith(QStringLiteral("6lm"))) {
        return stored.left(stored.size() - 4) + potency1 + scale.toLower();
    }
    if (stored.endsWith(QStringLiteral("3lm"))) {
        return stored.left(stored.size() - 3) + potency2 + scale.toLower();
    }
    return stored;
}

QString ComponentCodeByName(const QString& name) {
    // The potencies are free text: a name the column cannot hold names no product, and the
    // database would refuse it as a parameter.
    if (name.size() >
        schema::FindTable(QStringLiteral("COMPONEN"))->column(QStringLiteral("COMPONENTE"))->size) {
        return QString();
    }
    // This is the shared DM query, so it is closed before its statement is replaced and closed
    // again after reading.
    TSQLQuery& query = DM->SQLQuery1;
    query.Close();
    query.SetSQL(
        QStringLiteral("Select CODIGO, COMPONENTE from COMPONEN where COMPONENTE = :COMPONENTE"));
    query.Params.SetValue(QStringLiteral("COMPONENTE"), name);
    query.Open();
    QString code;
    // The database compares without the trailing blanks; the name must match exactly.
    if (!query.Eof() && query.FieldByName(QStringLiteral("COMPONENTE")).AsString() == name) {
        code = query.FieldByName(QStringLiteral("CODIGO")).AsString();
    }
    query.Close();
    return code;
}

namespace {

// After the import's transaction was undone the datasets show what the work area holds again:
// an order that was being started is gone with its items, an order saved before keeps only
// the items it had.
void ShowWhatTheWorkAreaHolds(TDM2& dm2, const QString& station, int number) {
    TClientDataSet& items = dm2.ITENS;
    TClientDataSet& orders = dm2.PEDIDOS;
    // The items and the orders are reset in separate guarded steps, so a failure while resetting
    // the items still lets the orders be reread.
    IgnoringErrors([&items] {
        if (items.Active()) {
            items.CancelUpdates();
            items.Refresh();
        }
    });
    IgnoringErrors([&orders, &station, number] {
        if (!orders.Active())
            return;
        orders.CancelUpdates();
        orders.Refresh();
        // If the order is no longer in the work area, for example a new order whose insert was
        // undone, the cursor goes to the last order, when there is one.
        if (!orders.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {station, number}) &&
            !orders.IsEmpty())
            orders.Last();
    });
}

bool AppendComponents(TDM& dm, TClientDataSet& items, const QString& potency1,
                      const QString& potency2, const QString& scale) {
    bool complete = true;
    for (dm.CompForm.First(); !dm.CompForm.Eof(); dm.CompForm.Next()) {
        const QString name =
            CompleteComponentName(dm.CompForm.FieldByName(QStringLiteral("COMPONENTE")).AsString(),
                                  potency1, potency2, scale);
        // A code longer than 20 characters is cut to 20 before it goes into CODPROD.
        const QString code = ComponentCodeByName(name).left(20);
        if (code.isEmpty()) {
            ShowMessage(QStringLiteral("Medicamento ") + name +
                        QStringLiteral(" não encontrado na tabela de Medicamentos Prontos."));
            complete = false;
            // A missing product does not stop the loop: the remaining components are still added,
            // and only the result reports that one was left out.
            continue;
        }
        items.Append();
        items.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(name);
        items.FieldByName(QStringLiteral("CODPROD")).SetAsString(code);
        items.FieldByName(QStringLiteral("QDE"))
            .SetAsString(dm.CompForm.FieldByName(QStringLiteral("QDE")).AsString());
        items.FieldByName(QStringLiteral("UNIDADE")).SetAsString(QStringLiteral("un"));
        // Each item is posted at once, so every component found is in the dataset before the next
        // one is looked up.
        items.Post();
    }
    return complete;
}

}  // namespace

bool ImportFormulaComponents(const QString& potency1, const QString& potency2,
                             const QString& scale) {
    TDM& dm = *DM;
    TDM2& dm2 = *DM2;
    // CompForm is closed before its statement and parameter change, so Open runs the new query.
    // DM.Formulas must stand on the chosen formula, because its CODIGOFORM is bound here.
    dm.CompForm.Close();
    dm.SQLDS_CompForm.SetCommandText(
        QStringLiteral("Select ") + DesignedColumns("TDM", dm.SQLDS_CompForm) +
        QStringLiteral(" from COMPFORM where CODIGOFORM = :CODIGOFORM order by ORDEM"));
    dm.SQLDS_CompForm.Params.SetValue(
        QStringLiteral("CODIGOFORM"),
        dm.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).Value());
    dm.CompForm.Open();
    // The order's station and number are read before the transaction starts, so that after a
    // rollback the same order can be located again.
    const QString station = dm2.PEDIDOS.FieldByName(QStringLiteral("ESTACAO")).AsString();
    const int number = dm2.PEDIDOS.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
    TSQLConnection& workArea = dm2.SQLConnection1;
    bool complete = true;
    try {
        workArea.StartTransaction();
        complete = AppendComponents(dm, dm2.ITENS, potency1, potency2, scale);
        // The commit comes only after every component has been tried, so a failure anywhere undoes
        // all the items of this import.
        workArea.Commit();
    } catch (...) {
        RollbackQuietly(workArea);
        ShowWhatTheWorkAreaHolds(dm2, station, number);
        // Closing is guarded here so that a close failure cannot hide the original error, which
        // throw passes on to the caller.
        IgnoringErrors([&dm] {
            dm.CompForm.Close();
            dm.Formulas.Close();
        });
        throw;
    }
    dm.CompForm.Close();
    dm.Formulas.Close();
    return complete;
}

}  // namespace velkoran
