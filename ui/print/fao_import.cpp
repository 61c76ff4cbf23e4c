#include "ui/print/fao_import.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/catalog.h"
#include "platform/prompts.h"

namespace velkoran {

QString CompleteComponentName(const QString& stored, const QString& potency1,
                              const QString& potency2, const QString& scale) {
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

bool ImportFormulaComponents(const QString& potency1, const QString& potency2,
                             const QString& scale) {
    TDM& dm = *DM;
    dm.CompForm.Close();
    dm.SQLDS_CompForm.SetCommandText(
        QStringLiteral("Select ") + DesignedColumns("TDM", dm.SQLDS_CompForm) +
        QStringLiteral(" from COMPFORM where CODIGOFORM = :CODIGOFORM order by ORDEM"));
    dm.SQLDS_CompForm.Params.SetValue(
        QStringLiteral("CODIGOFORM"),
        dm.Formulas.FieldByName(QStringLiteral("CODIGOFORM")).Value());
    dm.CompForm.Open();
    bool complete = true;
    TClientDataSet& items = DM2->ITENS;
    for (dm.CompForm.First(); !dm.CompForm.Eof(); dm.CompForm.Next()) {
        const QString name =
            CompleteComponentName(dm.CompForm.FieldByName(QStringLiteral("COMPONENTE")).AsString(),
                                  potency1, potency2, scale);
        const QString code = ComponentCodeByName(name).left(20);
        if (code.isEmpty()) {
            ShowMessage(QStringLiteral("Medicamento ") + name +
                        QStringLiteral(" não encontrado na tabela de Medicamentos Prontos."));
            complete = false;
            continue;
        }
        items.Append();
        items.FieldByName(QStringLiteral("DESCRICAO")).SetAsString(name);
        items.FieldByName(QStringLiteral("CODPROD")).SetAsString(code);
        items.FieldByName(QStringLiteral("QDE"))
            .SetAsString(dm.CompForm.FieldByName(QStringLiteral("QDE")).AsString());
        items.FieldByName(QStringLiteral("UNIDADE")).SetAsString(QStringLiteral("un"));
        items.Post();
    }
    dm.CompForm.Close();
    dm.Formulas.Close();
    return complete;
}

}  // namespace velkoran
