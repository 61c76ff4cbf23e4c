#include "data/rules/stock_movement.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/settings/site_settings.h"
#include "framework/db_errors.h"
#include "framework/prepared_statements.h"
#include "platform/prompts.h"

#include <QStringList>
#include <cmath>
#include <functional>

namespace velkoran {

namespace {

// MOVEST keeps 60 characters of a description: the lookup of an item's earlier movement
// compares what the row holds, so a longer description cannot hide it.
constexpr int kMovementDescriptionWidth = 60;
// MOVEST keeps quantities to 8 decimals: a smaller difference is no change.
constexpr double kQuantityPrecision = 0.5e-8;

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

// What the movements of one order share inside its transaction: each statement prepared once,
// and the movement codes, read once and handed out in sequence. Another station taking the
// same code meanwhile makes the insert fail on the key of MOVEST, which undoes the movement.
class OrderMovements {
  public:
    explicit OrderMovements(TSQLConnection& central) : statements(central) {}

    int NextCode() {
        if (nextCode_ == 0)
            nextCode_ =
                statements.Value(QStringLiteral("select Max(CODMOVEST) from MOVEST")).toInt() + 1;
        return nextCode_;
    }
    void CodeTaken() { ++nextCode_; }

    TPreparedStatements statements;

  private:
    int nextCode_ = 0;
};

bool Found(OrderMovements& order, const QString& sql, const TParams& params) {
    return !IsNullValue(order.statements.Value(sql, params));
}

QString MovementOfItem() {
    return QStringLiteral(
        "select CODMOVEST from MOVEST where Estacao = :ESTACAO and NPedido = :NPEDIDO and "
        "CodProd = :CODIGO and Lote = :LOTE and Fornecedor = :FORNECEDOR and "
        "Descricao = :DESCRICAO and Laboratorio = :LABORATORIO");
}

bool MovementExists(OrderMovements& order, const MovementItem& item) {
    return Found(order, MovementOfItem(), MovementKey(item));
}

bool BatchExists(OrderMovements& order, const MovementItem& item) {
    return Found(order,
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
                               "INCOMPLETO NA TABELA DE POSIÇÃO DO ESTOQUE") +
                QStringLiteral("\rO estoque não foi alterado e o pedido continua aberto."));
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

QVariant Flag(bool set, bool applies) {
    return applies ? QVariant(set ? QStringLiteral("1") : QStringLiteral("0")) : QVariant();
}

// The movement of the current item, in the transaction that is running on the central
// connection, under a savepoint.
void PostMovement(TDM& dm, TDM2& dm2, OrderMovements& order, const QString& kind,
                  const QString& reversal) {
    const bool reversing = reversal == QLatin1String("Sim");
    const QString orderType =
        dm2.PEDIDOS.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString().left(2).toUpper();
    const bool main = orderType == QLatin1String("PE") || orderType == QLatin1String("RE");
    if (!main && !reversing) {
        return;
    }
    const MovementItem item = ItemOf(dm2.ITENS);
    TSQLQuery& query = dm.SQLQuery1;
    bool forecast = kind == QLatin1String("Previsto");
    bool current = kind == QLatin1String("Corrente") || Settings().DavEcfAnswerStartsWithN;
    double quantity = item.quantity;
    if (!reversing && MovementExists(order, item)) {
        // An item moved by an earlier close moves again only by what its quantity changed
        // since, or by all of it when a reversal has put its stock back meanwhile.
        quantity -= OutstandingOf(query, item).quantity;
        if (std::abs(quantity) < kQuantityPrecision)
            return;
    }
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
    // A movement on a batch the stock does not hold (a row still on ".") would count stock
    // that no batch ever gave, and an item without its movement would leave the pharmacy
    // unseen by the stock: the clerk is told, and the movements of the order are undone.
    if (!BatchExists(order, item)) {
        ShowMissingBatch(item);
        throw EDatabaseError(QStringLiteral("Lote inexistente no estoque"));
    }

    TPreparedStatements& statements = order.statements;
    statements.Execute(QStringLiteral("SAVEPOINT VELKORAN_MOVEMENT"));
    try {
        TParams movement = MovementKey(item);
        movement.SetValue(QStringLiteral("CODMOVEST"), order.NextCode());
        movement.SetValue(QStringLiteral("QUANTIDADE"), quantity);
        movement.SetValue(QStringLiteral("UNIDADE"), item.unit);
        movement.SetValue(QStringLiteral("USADOESTPREV"), Flag(true, forecast || current));
        movement.SetValue(QStringLiteral("USADOESTCOR"), Flag(current, forecast || current));
        statements.Execute(
            QStringLiteral("insert into MOVEST (CODMOVEST, ESTACAO, NPEDIDO, CODPROD, LOTE, "
                           "FORNECEDOR, DESCRICAO, LABORATORIO, QUANTIDADE, UNIDADE, "
                           "USADOESTPREV, USADOESTCOR) values (:CODMOVEST, :ESTACAO, :NPEDIDO, "
                           ":CODIGO, :LOTE, :FORNECEDOR, :DESCRICAO, :LABORATORIO, :QUANTIDADE, "
                           ":UNIDADE, :USADOESTPREV, :USADOESTCOR)"),
            movement);
        if (forecast || current) {
            // An empty balance counts as 0, as the field would read it.
            QStringList changes;
            if (forecast)
                changes << QStringLiteral("SALDOPREVISTO = COALESCE(SALDOPREVISTO, 0) - :QDE");
            if (current)
                changes << QStringLiteral("SALDOCORRENTE = COALESCE(SALDOCORRENTE, 0) - :QDE");
            TParams balance = BatchKey(item);
            balance.SetValue(QStringLiteral("QDE"), quantity);
            statements.Execute(QStringLiteral("update ESTLOTE set ") + changes.join(", ") +
                                   QStringLiteral(" where CODIGO = :CODIGO and LOTE = :LOTE and "
                                                  "FORNECEDOR = :FORNECEDOR and "
                                                  "LABORATORIO = :LABORATORIO"),
                               balance);
        }
    } catch (const Exception& error) {
        dm.SQLConnection1.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT VELKORAN_MOVEMENT"));
        ShowMessage(QStringLiteral("Post erro: ") + error.Message());
        throw;
    }
    order.CodeTaken();
    // The batch list no longer shows the balances just changed.
    dm.EstLote.Close();
    dm.Movest.Close();
}

// Runs the movements in the central transaction the caller started, or in one of their own,
// committed at the end: they are written together or not at all.
void InCentralTransaction(TDM& dm, const std::function<void(OrderMovements&)>& movements) {
    TSQLConnection& central = dm.SQLConnection1;
    if (central.InTransaction()) {
        OrderMovements order(central);
        movements(order);
        return;
    }
    central.StartTransaction();
    try {
        {
            OrderMovements order(central);
            movements(order);
        }
        try {
            central.Commit();
        } catch (const Exception& error) {
            ShowMessage(QStringLiteral("Post erro: ") + error.Message());
            throw;
        }
    } catch (...) {
        central.Rollback();
        throw;
    }
}

// Runs one movement per item of the order, from the first.
void MoveEveryItem(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal) {
    InCentralTransaction(dm, [&](OrderMovements& order) {
        TClientDataSet& items = dm2.ITENS;
        for (items.First(); !items.Eof(); items.Next())
            PostMovement(dm, dm2, order, kind, reversal);
    });
}

}  // namespace

void PostStockMovement(TDM& dm, TDM2& dm2, const QString& kind, const QString& reversal) {
    InCentralTransaction(
        dm, [&](OrderMovements& order) { PostMovement(dm, dm2, order, kind, reversal); });
}

bool FindItemStockMovement(TDM& dm, TDM2& dm2) {
    return !IsNullValue(QueryValue(dm.SQLQuery1, MovementOfItem(), MovementKey(ItemOf(dm2.ITENS))));
}

void ReverseCurrentStock(TDM& dm, TDM2& dm2) {
    MoveEveryItem(dm, dm2, QStringLiteral("Corrente"), QStringLiteral("Sim"));
}

void PostForecastStock(TDM& dm, TDM2& dm2) {
    MoveEveryItem(dm, dm2, QStringLiteral("Previsto"), QStringLiteral("Não"));
}

}  // namespace velkoran
