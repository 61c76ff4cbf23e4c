/*
 * Closes the work-area order in dm2.PEDIDOS into the central database of dm. In one central
 * transaction the order's old central rows are deleted, the order row and its items are inserted
 * with the columns both tables share, the forecast stock is posted, and stock listed to put back
 * is reversed. Only after the commit is the order marked closed and deleted from the work area.
 * MakeCentralCopy shapes the order row for the central copy, and ClosedCentrally applies it again
 * to recognise a close whose commit went through but whose work-area delete did not, which
 * FinishInterruptedCloses then completes.
 */
#include "data/rules/close_order.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/central_rules.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stock_movement.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace velkoran {

namespace {

// The progress callback is optional; an empty one shows nothing.
void Show(const CloseProgress& progress, const QString& text) {
    if (progress)
        progress(text);
}

TParams OrderKey(const QVariant& station, const QVariant& number) {
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    key.SetValue(QStringLiteral("NPEDIDO"), number);
    return key;
}

// The values of the current record, in the order of its fields.
std::vector<QVariant> RecordValues(const TDataSet& source) {
    std::vector<QVariant> values;
    for (int i = 0; i < source.FieldCount(); ++i)
        values.push_back(source.Fields(i).Value());
    return values;
}

QStringList FieldNames(const TDataSet& source) {
    QStringList names;
    for (int i = 0; i < source.FieldCount(); ++i)
        names << source.Fields(i).FieldName();
    return names;
}

// What the close writes centrally for an order row of the work area.
void MakeCentralCopy(const QStringList& names, std::vector<QVariant>& values) {
    // The order type is read before the loop, so SITENTREGA gets the right state wherever it
    // stands among the fields.
    const qsizetype typeAt = names.indexOf(QStringLiteral("TIPOPEDIDO"));
    const QString type = typeAt < 0 ? QString() : values[typeAt].toString();
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // For example: ENTREGUEPOR '2' becomes '3', VETF 'A0B' becomes 'A1B', a 'Pedido' gets
        // SITENTREGA 'P1', and VENDEDOR goes to the central copy empty.
        if (name == QLatin1String("SITENTREGA"))
            values[i] = PostedDeliveryState(type, values[i].toString());
        else if (name == QLatin1String("ENTREGUEPOR"))
            values[i] = NextCloseCount(values[i].toString());
        else if (name == QLatin1String("VETF"))
            values[i] = WithClosedFlag(values[i].toString());
        else if (name == QLatin1String("VENDEDOR"))
            values[i] = QVariant();
    }
}

// One '?' per name, bound in order, so names and values must stay the same length and order.
void InsertRow(TSQLConnection& central, const QString& table, const QStringList& names,
               const std::vector<QVariant>& values) {
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    central.ExecuteValues(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                              names.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                              marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                          values);
}

QString ErrorClass(const Exception& error) {
    // Database errors give their own class name; other classes are named only as EConvertError or
    // Exception.
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        return database->ClassName();
    if (dynamic_cast<const EConvertError*>(&error) != nullptr)
        return QStringLiteral("EConvertError");
    return QStringLiteral("Exception");
}

void ShowSaveFailure(const Exception& error) {
    ShowMessage(
        QStringLiteral("IMPORTANTE: Não foi possível salvar o pedido no banco de dados local"
                       "\rClasse: ") +
        ErrorClass(error) + QStringLiteral("\rErro: ") + error.Message());
}

// The columns of the central table the copy goes into, as the database has them (a site's
// table may differ from the work area's), read into the query; false when the table cannot be
// read.
bool OpenCentralColumns(TSQLQuery& columns, const QString& table) {
    try {
        columns.Close();
        // first 0 returns no rows: only the columns are read. The parameters are cleared so none
        // are left from the query's earlier use.
        columns.SetSQL(QStringLiteral("select first 0 * from ") + table);
        columns.Params = TParams();
        columns.Open();
    } catch (const Exception&) {
        return false;
    }
    return columns.Active();
}

// Each value converted to the central column of its name. A value the column cannot take, as
// it is or as its text, is reported and left out, and the copy goes on with the next field.
void TransferFields(const TDataSet& central, QStringList& names, std::vector<QVariant>& values,
                    const std::function<void(const QString&, const Exception&)>& failed) {
    QStringList kept;
    std::vector<QVariant> converted;
    for (qsizetype i = 0; i < names.size(); ++i) {
        try {
            // A name the central table lacks raises here and is dropped with the report.
            const TField& column = central.FieldByName(names[i]);
            QVariant value;
            // First the value as it is, then as its text; if the text fails too, the outer catch
            // drops the field.
            try {
                value = column.Converted(values[i]);
            } catch (const Exception&) {
                value = column.Converted(QVariant(values[i].toString()));
            }
            kept << names[i];
            converted.push_back(value);
        } catch (const Exception& error) {
            failed(names[i], error);
        }
    }
    // The kept names and values replace the inputs together, so they stay aligned for InsertRow.
    names = kept;
    values = converted;
}

// The rows a SELECT gives, each as its values.
std::vector<std::vector<QVariant>> Rows(TSQLQuery& query, const QString& sql,
                                        const TParams& params) {
    // The query is closed again after reading, so it can be reused at once.
    query.Close();
    query.SetSQL(sql);
    query.Params = params;
    query.Open();
    std::vector<std::vector<QVariant>> rows;
    for (query.First(); !query.Eof(); query.Next())
        rows.push_back(RecordValues(query));
    query.Close();
    return rows;
}

bool SameValue(const QVariant& a, const QVariant& b) {
    // A null matches only a null; otherwise equal values or equal texts match, as the integer 5
    // and the text '5'.
    if (IsNullValue(a) || IsNullValue(b))
        return IsNullValue(a) && IsNullValue(b);
    return a == b || a.toString() == b.toString();
}

// columns must be joined with ', ', as it is split on that to match MakeCentralCopy's names. True
// only when each side holds exactly one row, the central row equals the local one after
// MakeCentralCopy, and both hold the same number of items. The local row may already carry the
// closed flag: WithClosedFlag applied twice gives the same text, so it still matches.
bool ClosedCentrally(TDM& dm, TDM2& dm2, const QString& columns, const TParams& key) {
    const QString select = QStringLiteral("select ") + columns +
                           QStringLiteral(
                               " from PEDIDOS where ESTACAO = :ESTACAO and "
                               "NPEDIDO = :NPEDIDO");
    const auto local = Rows(dm2.SQLQuery1, select, key);
    const auto central = Rows(dm.SQLQuery1, select, key);
    if (local.size() != 1 || central.size() != 1)
        return false;
    std::vector<QVariant> expected = local.front();
    MakeCentralCopy(columns.split(QStringLiteral(", ")), expected);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!SameValue(expected[i], central.front()[i]))
            return false;
    }
    const QString items = QStringLiteral(
        "select count(*) from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO");
    return QueryValue(dm2.SQLQuery1, items, key).toInt() ==
           QueryValue(dm.SQLQuery1, items, key).toInt();
}

void DeleteFromWorkArea(TDM2& dm2, const TParams& key) {
    // The work-area rows go in their own transaction: items, delivery, then the order; a failure
    // rolls all back and raises.
    TSQLConnection& workArea = dm2.SQLConnection1;
    workArea.StartTransaction();
    try {
        workArea.Execute(
            QStringLiteral("delete from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        workArea.Execute(
            QStringLiteral("delete from ENTREGAR where ESTACAO = :ESTACAO and PEDIDO = :NPEDIDO"),
            key);
        workArea.Execute(
            QStringLiteral("delete from PEDIDOS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"),
            key);
        workArea.Commit();
    } catch (...) {
        RollbackQuietly(workArea);
        throw;
    }
}

}  // namespace

QString NextCloseCount(const QString& entreguePor) {
    bool isNumber = false;
    // '2' gives '3'; empty or non-numeric text gives '1'.
    const int count = entreguePor.toInt(&isNumber);
    return QString::number(isNumber ? count + 1 : 1);
}

QString WithClosedFlag(const QString& vetF) {
    // Sets the second character to '1', keeping the rest: '' gives ' 1', 'X' gives 'X1', 'A0B'
    // gives 'A1B'.
    if (vetF.isEmpty())
        return QStringLiteral(" 1");
    return vetF.left(1) + QStringLiteral("1") + vetF.mid(2);
}

void DeleteServerOrderRows(TDM& dm, const QString& station, const QString& number) {
    // No transaction of its own: the statements run in whatever the caller holds on the central
    // connection.
    TSQLConnection& central = dm.SQLConnection1;
    const TParams key = OrderKey(station, number);
    central.Execute(
        QStringLiteral("delete from ENTREGAR where ESTACAO = :ESTACAO and PEDIDO = :NPEDIDO"), key);
    central.Execute(
        QStringLiteral("delete from ITENS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"), key);
    central.Execute(
        QStringLiteral("delete from PEDIDOS where ESTACAO = :ESTACAO and NPEDIDO = :NPEDIDO"), key);
    // What the central datasets showed of the order is gone.
    for (TClientDataSet* shown : {&dm.ENTREGAR, &dm.ITENS, &dm.PEDIDOS})
        IgnoringErrors([shown] { shown->Close(); });
}

void SaveOrderToServer(TDM& dm, TDM2& dm2, const CloseProgress& progress) {
    TClientDataSet& order = dm2.PEDIDOS;
    TSQLConnection& central = dm.SQLConnection1;
    // The central formula views are closed first, errors ignored.
    for (TClientDataSet* shown : {&dm.PEDIFORM, &dm.COMPEDID})
        IgnoringErrors([shown] { shown->Close(); });
    const QString station = order.FieldByName(QStringLiteral("ESTACAO")).AsString();
    const QString number = order.FieldByName(QStringLiteral("NPEDIDO")).AsString();
    // The old copy that cannot go would leave the new one beside it: either fails the save.
    try {
        // Deleting before inserting lets a second close of the same order replace its central
        // copy.
        DeleteServerOrderRows(dm, station, number);
    } catch (const Exception& error) {
        ShowSaveFailure(error);
        throw;
    }
    TSQLQuery& columns = dm.SQLQuery1;
    // The same query serves first for the PEDIDOS columns, later for ITENS.
    if (!OpenCentralColumns(columns, QStringLiteral("PEDIDOS"))) {
        ShowMessage(QStringLiteral("A tabela PEDIDOS está fechada. Operação cancelada"));
        throw EDatabaseError(QStringLiteral("A tabela PEDIDOS está fechada"));
    }
    QStringList orderFields = FieldNames(order);
    std::vector<QVariant> values = RecordValues(order);
    MakeCentralCopy(orderFields, values);
    // A field the central table cannot take is reported and left out; the order is still inserted
    // without it.
    TransferFields(columns, orderFields, values, [](const QString& name, const Exception&) {
        ShowMessage(QStringLiteral("Erro tentando tranferir o campo ") + name);
    });
    try {
        InsertRow(central, QStringLiteral("PEDIDOS"), orderFields, values);
    } catch (const Exception& error) {
        ShowSaveFailure(error);
        throw;
    }

    TClientDataSet& items = dm2.ITENS;
    // An inactive items dataset leaves the central order without items.
    if (items.Active()) {
        Show(progress, QStringLiteral("Atualizando a tabela ITENS."));
        if (!OpenCentralColumns(columns, QStringLiteral("ITENS"))) {
            ShowMessage(QStringLiteral("A tabela ITENS está fechada. Operação cancelada"));
            throw EDatabaseError(QStringLiteral("A tabela ITENS está fechada"));
        }
        // Each item is shaped separately against the ITENS columns; a failed insert stops the save
        // and raises, so the caller rolls back the whole close.
        for (items.First(); !items.Eof(); items.Next()) {
            QStringList itemFields = FieldNames(items);
            std::vector<QVariant> itemValues = RecordValues(items);
            TransferFields(columns, itemFields, itemValues,
                           [](const QString& name, const Exception& error) {
                               ShowMessage(QStringLiteral("ERRO NA ATUALIZAÇÃO DO ITENS\r"
                                                          "NOME DO CAMPO: ") +
                                           name + QStringLiteral("\rCLASSE: ") + ErrorClass(error) +
                                           QStringLiteral("\rERRO: ") + error.Message());
                           });
            try {
                InsertRow(central, QStringLiteral("ITENS"), itemFields, itemValues);
            } catch (const Exception& error) {
                ShowMessage(QStringLiteral("ERRO NA ATUALIZAÇÃO DO ITENS\rCLASSE: ") +
                            ErrorClass(error) + QStringLiteral("\rERRO: ") + error.Message());
                throw;
            }
        }
    }
    columns.Close();
    Show(progress, QStringLiteral("Fechando as tabelas do Banco de Dados."));
}

bool CloseOrderIntoCentral(TDM& dm, TDM2& dm2, const CloseProgress& progress) {
    TSQLConnection& central = dm.SQLConnection1;
    // 'station.number', the form the entries of StockToPutBack take.
    const QString shown = dm2.PEDIDOS.FieldByName(QStringLiteral("ESTACAO")).AsString() +
                          QLatin1Char('.') +
                          dm2.PEDIDOS.FieldByName(QStringLiteral("NPEDIDO")).AsString();
    try {
        // A transaction that cannot start is shown and the close is refused before anything is
        // written.
        central.StartTransaction();
    } catch (const Exception& error) {
        ShowMessage(error.Message());
        return false;
    }
    // Empty when the capacity check failed inside the transaction.
    std::optional<bool> capacityReached;
    try {
        SaveOrderToServer(dm, dm2, progress);
        PostForecastStock(dm, dm2);
        if (WorkArea().StockToPutBack.contains(shown))
            ReverseCurrentStock(dm, dm2);
        // Weighed while the close still holds the central connection, which its commit lets go:
        // afterwards the check would attach again only for this. It reads what the commit
        // makes lasting; a failure leaves the check to after the commit, as it was.
        try {
            capacityReached = DeliveryCapacityReached(dm);
        } catch (const Exception&) {
        }
        central.Commit();
    } catch (const Exception&) {
        // Each step has shown its own failure; the order stays whole in the work area.
        RollbackQuietly(central);
        return false;
    }
    // The order leaves the put-back list only once its reversal is committed.
    WorkArea().StockToPutBack.remove(shown);
    Show(progress, QStringLiteral("Atualização do Banco de Dados concluída."));
    // An unweighed capacity is checked now; a weighed one that was reached runs the roll-over
    // directly when DM2 exists.
    if (!capacityReached)
        WatchDeliveryCapacity(dm);
    else if (*capacityReached && DM2)
        AjustaDataEntrega(dm, *DM2);
    // Closed centrally: a work-area delete that fails now leaves a copy that
    // FinishInterruptedCloses completes later, so its failure no longer undoes the close.
    // The order leaves the work area marked closed, so that leaving it is no leaving of an
    // unprinted order.
    TClientDataSet& order = dm2.PEDIDOS;
    IgnoringErrors([&order] {
        order.Edit();
        TField& flags = order.FieldByName(QStringLiteral("VETF"));
        flags.SetAsString(WithClosedFlag(flags.AsString()));
        order.Post();
    });
    IgnoringErrors([&order] { order.Delete(); });
    return true;
}

// Each work-area order of station whose central copy ClosedCentrally confirms is deleted locally,
// and the count is returned; an order not yet closed centrally stays. A failing local delete
// raises and stops the pass, the orders before it staying finished.
int FinishInterruptedCloses(TDM& dm, TDM2& dm2, const QString& station) {
    // The work area's designed PEDIDOS columns, compared one by one.
    const QString columns = DesignedColumns("TDM2", dm2.SQLDS_Pedidos);
    TParams stationOnly;
    stationOnly.SetValue(QStringLiteral("ESTACAO"), station);
    const auto orders =
        Rows(dm2.SQLQuery1,
             QStringLiteral("select ESTACAO, NPEDIDO from PEDIDOS where ESTACAO = :ESTACAO"),
             stationOnly);
    int finished = 0;
    for (const auto& order : orders) {
        const TParams key = OrderKey(order[0], order[1]);
        if (ClosedCentrally(dm, dm2, columns, key)) {
            DeleteFromWorkArea(dm2, key);
            ++finished;
        }
    }
    return finished;
}

}  // namespace velkoran
