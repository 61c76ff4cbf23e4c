#include "data/rules/stock_movement.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/rule_inputs.h"
#include "data/rules/sql_helpers.h"
#include "platform/prompts.h"

#include <QStringList>

namespace velkoran {

namespace {

// MOVEST keeps 60 characters of a description: the lookup of an item's earlier movement
// compares what the row holds, so a longer description cannot hide it.
constexpr int kMovementDescriptionWidth = 60;

struct MovementItem {
    QString station;
    int order = 0;
    QString code;
    QString batch;
    QString supplier;
    QString description;
    QString location;
    QString unit;
    double quantity = 0;
};

QString OrDash(const QString& text) {
    return text.isEmpty() ? QStringLiteral("-") : text;
}

MovementItem ItemOf(const TClientDataSet& items) {
    auto text = [&](const char* name, int width) {
        return items.FieldByName(QLatin1String(name)).AsString().left(width);
    };
    MovementItem item;
    item.station = text("ESTACAO", 2);
    item.order = items.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
    item.code = text("CODPROD", 13);
    item.description = text("DESCRICAO", 70);
    item.supplier = OrDash(text("FABRICANTE", 35));
    item.batch = OrDash(text("NUMLOTEMEDICAM", 30));
    item.location = text("LABORATORIO", 20);
    item.unit = text("UNIDADE", 4);
    item.quantity = items.FieldByName(QStringLiteral("QDE")).AsFloat();
    return item;
}

TParams BatchKey(const MovementItem& item) {
    TParams params;
    params.SetValue(QStringLiteral("CODIGO"), item.code);
    params.SetValue(QStringLiteral("LOTE"), item.batch);
    params.SetValue(QStringLiteral("FORNECEDOR"), item.supplier);
    params.SetValue(QStringLiteral("LABORATORIO"), item.location);
    return params;
}

TParams MovementKey(const MovementItem& item) {
    TParams params = BatchKey(item);
    params.SetValue(QStringLiteral("ESTACAO"), item.station);
    params.SetValue(QStringLiteral("NPEDIDO"), item.order);
    params.SetValue(QStringLiteral("DESCRICAO"), item.description.left(kMovementDescriptionWidth));
    return params;
}

bool Found(TSQLQuery& query, const QString& sql, const TParams& params) {
    return !IsNullValue(QueryValue(query, sql, params));
}

bool MovementExists(TSQLQuery& query, const MovementItem& item) {
    return Found(query,
                 QStringLiteral("select CODMOVEST from MOVEST where Estacao = :ESTACAO and "
                                "NPedido = :NPEDIDO and CodProd = :CODIGO and Lote = :LOTE and "
                                "Fornecedor = :FORNECEDOR and Descricao = :DESCRICAO and "
                                "Laboratorio = :LABORATORIO"),
                 MovementKey(item));
}

bool BatchExists(TSQLQuery& query, const MovementItem& item) {
    return Found(query,
                 QStringLiteral("select CODIGO from ESTLOTE where CODIGO = :CODIGO and "
                                "LOTE = :LOTE and FORNECEDOR = :FORNECEDOR and "
                                "LABORATORIO = :LABORATORIO"),
                 BatchKey(item));
}

void ShowMissingBatch(const MovementItem& item) {
    ShowMessage(QStringLiteral("Não foi possível baixar o estoque para:\r") +
                QStringLiteral("Descrição.: ") + item.description + QStringLiteral("\r") +
                QStringLiteral("Código....: ") + item.code + QStringLiteral("\r") +
                QStringLiteral("Lote......: ") + item.batch + QStringLiteral("\r") +
                QStringLiteral("Fornecedor: ") + item.supplier + QStringLiteral("\r") +
                QStringLiteral("Local.....: ") + item.location + QStringLiteral("\r") +
                QStringLiteral("ESTE COMPONENTE NÃO ESTÁ REGISTRADO OU SEU REGISTRO ESTÁ "
                               "INCOMPLETO NA TABELA DE POSIÇÃO DO ESTOQUE"));
}

// What the item's movements have taken out and not yet put back, and the balances its normal
// movement took it from, as its flags tell.
struct Outstanding {
    double quantity = 0;
    bool forecast = false;
    bool current = false;
};

Outstanding OutstandingOf(TSQLQuery& query, const MovementItem& item) {
    const QString where = QStringLiteral(
        " from MOVEST where Estacao = :ESTACAO and NPedido = :NPEDIDO and "
        "CodProd = :CODIGO and Lote = :LOTE and Fornecedor = :FORNECEDOR and "
        "Descricao = :DESCRICAO and Laboratorio = :LABORATORIO");
    const TParams key = MovementKey(item);
    Outstanding outstanding;
    outstanding.quantity =
        QueryValue(query, QStringLiteral("select sum(QUANTIDADE)") + where, key).toDouble();
    const QString normal = where + QStringLiteral(" and QUANTIDADE > 0");
    outstanding.forecast =
        QueryValue(query, QStringLiteral("select max(USADOESTPREV)") + normal, key).toString() ==
        QLatin1String("1");
    outstanding.current =
        QueryValue(query, QStringLiteral("select max(USADOESTCOR)") + normal, key).toString() ==
        QLatin1String("1");
    return outstanding;
}

int NextMovementCode(TSQLQuery& query) {
    return QueryValue(query, QStringLiteral("select Max(CODMOVEST) from MOVEST")).toInt() + 1;
}

QVariant Flag(bool set, bool applies) {
    return applies ? QVariant(set ? QStringLiteral("1") : QStringLiteral("0")) : QVariant();
}

}  // namespace

void PostStockMovement(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal) {
    const bool reversing = reversal == QLatin1String("Sim");
    const QString orderType =
        dm2.PEDIDOS.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString().left(2).toUpper();
    const bool main = orderType == QLatin1String("PE") || orderType == QLatin1String("RE");
    if (!main && !reversing) {
        return;
    }
    const MovementItem item = ItemOf(dm2.ITENS);
    TSQLQuery& query = dm.SQLQuery1;
    if (!reversing && MovementExists(query, item)) {
        return;
    }
    bool forecast = kind == QLatin1String("Previsto");
    bool current = kind == QLatin1String("Corrente") || CurrentRuleInputs().DavEcfActive.startsWith(
                                                            QLatin1Char('N'), Qt::CaseInsensitive);
    double quantity = item.quantity;
    if (reversing) {
        // A reversal puts back what was taken, into the balances it was taken from: a
        // forecast movement only into the forecast balance, and nothing twice.
        const Outstanding outstanding = OutstandingOf(query, item);
        if (outstanding.quantity <= 0)
            return;
        quantity = -outstanding.quantity;
        forecast = outstanding.forecast;
        current = outstanding.current;
    }
    const bool batch = BatchExists(query, item);
    if (!batch) {
        ShowMissingBatch(item);
    }

    TSQLConnection& central = dm.SQLConnection1;
    const bool own = !central.InTransaction();
    if (own)
        central.StartTransaction();
    else
        central.Execute(QStringLiteral("SAVEPOINT VELKORAN_MOVEMENT"));
    try {
        TParams movement = MovementKey(item);
        movement.SetValue(QStringLiteral("CODMOVEST"), NextMovementCode(query));
        movement.SetValue(QStringLiteral("QUANTIDADE"), quantity);
        movement.SetValue(QStringLiteral("UNIDADE"), item.unit);
        movement.SetValue(QStringLiteral("USADOESTPREV"), Flag(true, forecast || current));
        movement.SetValue(QStringLiteral("USADOESTCOR"), Flag(current, forecast || current));
        central.Execute(
            QStringLiteral("insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, "
                           "FORNECEDOR, DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, "
                           "USADOESTPREV, USADOESTCOR) values (:CODMOVEST, :ESTACAO, :NPEDIDO, "
                           ":CODIGO, :LOTE, :FORNECEDOR, :DESCRICAO, :LABORATORIO, :QUANTIDADE, "
                           ":UNIDADE, :USADOESTPREV, :USADOESTCOR)"),
            movement);
        if (batch && (forecast || current)) {
            // An empty balance counts as 0, as the field would read it.
            QStringList changes;
            if (forecast)
                changes << QStringLiteral("SALDOPREVISTO = COALESCE(SALDOPREVISTO, 0) - :QDE");
            if (current)
                changes << QStringLiteral("SALDOCORRENTE = COALESCE(SALDOCORRENTE, 0) - :QDE");
            TParams balance = BatchKey(item);
            balance.SetValue(QStringLiteral("QDE"), quantity);
            central.Execute(QStringLiteral("update ESTLOTE set ") + changes.join(", ") +
                                QStringLiteral(" where CODIGO = :CODIGO and LOTE = :LOTE and "
                                               "FORNECEDOR = :FORNECEDOR and "
                                               "LABORATORIO = :LABORATORIO"),
                            balance);
        }
        if (own)
            central.Commit();
    } catch (const Exception& error) {
        if (own)
            central.Rollback();
        else
            central.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT VELKORAN_MOVEMENT"));
        ShowMessage(QStringLiteral("Post erro: ") + error.Message());
        throw;
    }
    // The batch list no longer shows the balances just changed.
    dm.EstLote.Close();
    dm.Movest.Close();
}

}  // namespace velkoran

namespace velkoran {

namespace {

// Runs one movement per item of the order, from the first, all in one transaction of the
// central database: they are written together or not at all.
void MoveEveryItem(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal) {
    TSQLConnection& central = dm.SQLConnection1;
    const bool own = !central.InTransaction();
    if (own)
        central.StartTransaction();
    try {
        TClientDataSet& items = dm2.ITENS;
        for (items.First(); !items.Eof(); items.Next())
            PostStockMovement(dm, dm2, kind, reversal);
        if (own)
            central.Commit();
    } catch (...) {
        if (own)
            central.Rollback();
        throw;
    }
}

}  // namespace

void ReverseCurrentStock(TDM& dm, TDM2& dm2) {
    MoveEveryItem(dm, dm2, QStringLiteral("Corrente"), QStringLiteral("Sim"));
}

void PostForecastStock(TDM& dm, TDM2& dm2) {
    MoveEveryItem(dm, dm2, QStringLiteral("Previsto"), QStringLiteral("Não"));
}

}  // namespace velkoran
