/*
 * Copies an order from the central datasets of TDM into the work area of TDM2. Each row is taken
 * by field name into a RowCopy, and its texts are cut to the work-area widths. It is then inserted
 * with a parameterised INSERT built from those names. Order and items share one transaction, and
 * the deliveries follow one by one after the commit; the datasets are closed or refreshed at the
 * end.
 */
#include "data/rules/restore_order.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/sql_helpers.h"
#include "data/session/login_values.h"
#include "platform/prompts.h"

#include <QStringList>
#include <vector>

namespace velkoran {

namespace {

// Names and values stay index-aligned; FittedTo and Insert both rely on position i meaning the
// same column in each.
struct RowCopy {
    QStringList names;
    std::vector<QVariant> values;
};

// Takes the dataset's current row only, in the dataset's own field order.
RowCopy CopyOf(const TDataSet& source) {
    RowCopy copy;
    for (int i = 0; i < source.FieldCount(); ++i) {
        copy.names << source.Fields(i).FieldName();
        copy.values.push_back(source.Fields(i).Value());
    }
    return copy;
}

// Texts cut to the work area's own widths, which are narrower for some columns than the central
// database's (LABORATORIO of an order holds 10 characters there, 20 here): the order comes back
// with its text shortened rather than not at all.
RowCopy FittedTo(const TDataSet& target, RowCopy row) {
    for (qsizetype i = 0; i < row.names.size(); ++i) {
        const TField* field = target.FindField(row.names[i]);
        QVariant& value = row.values[static_cast<std::size_t>(i)];
        if (field != nullptr && field->DataType() == TFieldType::ftString && field->Size() > 0 &&
            value.typeId() == QMetaType::QString)
            value = value.toString().left(field->Size());
    }
    return row;
}

// One "?" per column, bound by position to row.values, so the statement names exactly the copied
// fields.
void Insert(TSQLConnection& connection, const QString& table, const RowCopy& row) {
    QStringList marks;
    for (qsizetype i = 0; i < row.names.size(); ++i)
        marks << QStringLiteral("?");
    connection.ExecuteValues(QStringLiteral("insert into ") + table + QStringLiteral(" (") +
                                 row.names.join(QStringLiteral(", ")) +
                                 QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) +
                                 QStringLiteral(")"),
                             row.values);
}

// Walks the whole source from First and leaves it at Eof; a closed source gives no rows, and the
// order is then written without them.
std::vector<RowCopy> RowsOf(TClientDataSet& source, const TDataSet& target) {
    std::vector<RowCopy> rows;
    if (!source.Active())
        return rows;
    for (source.First(); !source.Eof(); source.Next())
        rows.push_back(FittedTo(target, CopyOf(source)));
    return rows;
}

// Names the class of a database error for the message; any other exception shows as "Exception".
QString ErrorClass(const Exception& error) {
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        return database->ClassName();
    return QStringLiteral("Exception");
}

// The order with its items, in one transaction of the work area.
bool WriteOrder(TSQLConnection& workArea, const RowCopy& order, const std::vector<RowCopy>& items) {
    // The message names the step that failed: it switches to the items' text once the order row is
    // inserted.
    QString failure = QStringLiteral("Erro na restauração do pedido");
    try {
        workArea.StartTransaction();
        Insert(workArea, QStringLiteral("PEDIDOS"), order);
        failure = QStringLiteral("Erro na restauração da fórmula do pedido.");
        for (const RowCopy& item : items)
            Insert(workArea, QStringLiteral("ITENS"), item);
        workArea.Commit();
        return true;
    } catch (const Exception&) {
        // After a failure neither the order row nor any item stays in the work area.
        RollbackQuietly(workArea);
        ShowMessage(failure);
        return false;
    }
}

// Runs after the commit with no transaction of its own; a delivery that fails is reported and the
// following ones are still tried.
void WriteDelivery(TSQLConnection& workArea, const std::vector<RowCopy>& deliveries) {
    for (const RowCopy& delivery : deliveries) {
        try {
            Insert(workArea, QStringLiteral("ENTREGAR"), delivery);
        } catch (const Exception& error) {
            ShowMessage(QStringLiteral("Erro na restauração do registro de entrega do pedido"
                                       "\rClasse: ") +
                        ErrorClass(error) + QStringLiteral("\rErro: ") + error.Message());
        }
    }
}

}  // namespace

void RestoreOrder(TDM& dm, TDM2& dm2) {
    TClientDataSet& central = dm.PEDIDOS;
    const QString station = central.FieldByName(QStringLiteral("ESTACAO")).AsString();
    const QString number = central.FieldByName(QStringLiteral("NPEDIDO")).AsString();
    const int orderNumber = central.FieldByName(QStringLiteral("NPEDIDO")).AsInteger();
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    key.SetValue(QStringLiteral("NPEDIDO"), orderNumber);
    // coalesce turns a NULL seller into an empty text, so only a missing row gives NULL here; any
    // existing row refuses the copy.
    const QVariant seller = QueryValue(
        dm2.SQLQuery1,
        QStringLiteral("select coalesce(VENDEDOR, '') from PEDIDOS where ESTACAO = :ESTACAO "
                       "and NPEDIDO = :NPEDIDO"),
        key);
    const QString user = CurrentUserName;
    if (!IsNullValue(seller)) {
        if (seller.toString() == user) {
            ShowMessage(QStringLiteral("O pedido ") + station + QStringLiteral(".") + number +
                        QStringLiteral(" já está aberto na sua área de trabalho"));
        } else {
            ShowMessage(QStringLiteral("O pedido ") + station + QStringLiteral(".") + number +
                        QStringLiteral(" não pode ser aberto aqui neste momento porque ele já") +
                        QStringLiteral(" está aberto na área de trabalho de ") + seller.toString());
        }
    } else {
        // The central order's current row, with its texts cut to the work area's PEDIDOS widths.
        RowCopy order = FittedTo(dm2.PEDIDOS, CopyOf(central));
        // seat indexes both the copy and central.Fields, because CopyOf kept central's field
        // order; the user name is cut to that field's width.
        const int seat = static_cast<int>(order.names.indexOf(QStringLiteral("VENDEDOR")));
        if (seat >= 0)
            order.values[seat] = user.left(central.Fields(seat).Size());
        // The deliveries are written only when the order and its items were committed.
        if (WriteOrder(dm2.SQLConnection1, order, RowsOf(dm.ITENS, dm2.ITENS)))
            WriteDelivery(dm2.SQLConnection1, RowsOf(dm.ENTREGAR, dm2.ENTREGAR));
    }

    // Runs after a refusal and after a copy alike, so the central order is closed in both cases;
    // any error while closing is passed over.
    IgnoringErrors([&] { central.Close(); });
    TClientDataSet& orders = dm2.PEDIDOS;
    if (orders.Active()) {
        IgnoringErrors([&] {
            // Refresh makes the inserted row visible, and Locate then moves to it by station and
            // number.
            orders.Refresh();
            orders.Locate(QStringLiteral("ESTACAO;NPEDIDO"), {station, orderNumber});
        });
    }
}

}  // namespace velkoran
