#include "data/rules/close_order_click.h"

#include "data/modules/connection_setup.h"
#include "data/modules/edit_unlock.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "data/rules/close_order.h"
#include "data/rules/order_entry_events.h"
#include "data/rules/order_totals.h"
#include "data/rules/sql_helpers.h"
#include "data/rules/stale_order.h"
#include "data/rules/stock_movement.h"
#include "data/rules/work_area_items.h"
#include "data/settings/site_settings.h"
#include "framework/db_errors.h"
#include "framework/shared_transaction.h"
#include "platform/date_time_format.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

constexpr int kPatientWidth = 60;
constexpr int kDescriptionColumn = 69;

// A field of the current record; nothing when the dataset is closed or empty.
QVariant ValueOf(const TClientDataSet& dataSet, const char* name) {
    if (!dataSet.Active() || dataSet.IsEmpty())
        return {};
    return dataSet.FieldByName(QLatin1String(name)).Value();
}

QString TextOf(const TClientDataSet& dataSet, const char* name) {
    const QVariant value = ValueOf(dataSet, name);
    return IsNullValue(value) ? QString() : value.toString();
}

bool Ask(const QString& question) {
    return MessageDlg(question, MsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

// The same patient's latest order, when it is another "Pedido" within the revisit period and
// the clerk chooses not to close this one.
bool RecentOrderOfPatientStops(TDM& dm, const TClientDataSet& order, int revisitDays) {
    const QString patient = TextOf(order, "PACIENTE").left(kPatientWidth);
    TParams params;
    params.SetValue(QStringLiteral("PACIENTE"), patient);
    TSQLQuery& query = dm.SQLQuery1;
    QString foundPatient, foundStation, foundNumber, foundType;
    QDate foundDate;
    IgnoringErrors([&] {
        query.Close();
        query.SetSQL(
            QStringLiteral("Select First 1 PACIENTE, ESTACAO, NPEDIDO, DATAPEDIDO, "
                           "TIPOPEDIDO from PEDIDOS where PACIENTE = :PACIENTE order "
                           "by DATAPEDIDO DESC"));
        query.Params = params;
        query.Open();
        if (query.RecordCount() > 0) {
            foundPatient = query.FieldByName(QStringLiteral("PACIENTE")).AsString();
            foundStation = query.FieldByName(QStringLiteral("ESTACAO")).AsString();
            foundNumber = query.FieldByName(QStringLiteral("NPEDIDO")).AsString();
            foundDate = query.FieldByName(QStringLiteral("DATAPEDIDO")).AsDateTime().date();
            foundType = query.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString();
        }
        query.Close();
    });
    const QDate orderDate = ValueOf(order, "DATAPEDIDO").toDate();
    const bool recent =
        !foundDate.isNull() && !orderDate.isNull() && foundDate.daysTo(orderDate) <= revisitDays;
    const bool another =
        foundStation + foundNumber != TextOf(order, "ESTACAO") + TextOf(order, "NPEDIDO");
    if (foundPatient != patient || !recent || foundType != QLatin1String("Pedido") ||
        TextOf(order, "TIPOPEDIDO") != QLatin1String("Pedido") || !another)
        return false;
    const QString date = FormatDateTime(QStringLiteral("dd/mm/yy"), foundDate);
    const QString found = foundStation + QStringLiteral(".") + foundNumber;
    if (Ask(QStringLiteral("ATENÇÃO: Já existe um pedido recente para um paciente chamado \"") +
            patient + QStringLiteral("\".\rData do último pedido: ") + date +
            QStringLiteral(".\rPedido: ") + found +
            QStringLiteral("\rDeseja FECHAR/SALVAR este pedido assim mesmo?")))
        return false;
    ShowMessage(QStringLiteral("COMPARE OS DADOS DESTE PEDIDO COM OS DADOS \rDO PEDIDO ") + found +
                QStringLiteral(" DO DIA ") + date +
                QStringLiteral("\rANTES DE TENTAR FECHÁ-LO NOVAMENTE."));
    return true;
}

bool NamesNoBatch(const TClientDataSet& items) {
    return TextOf(items, "NUMLOTEMEDICAM") == QLatin1String(".");
}

// The item has, or has now been given, a valid batch with enough balance. A batch just taken
// for a remainder row was taken without looking at its balance: it is checked once more, which
// confirms it or splits the row again.
bool ItemBatchValid(TDM& dm, TDM2& dm2) {
    const bool hadNoBatch = NamesNoBatch(dm2.ITENS);
    if (!Lote_Valido(dm, dm2))
        return false;
    return !hadNoBatch || NamesNoBatch(dm2.ITENS) || Lote_Valido(dm, dm2);
}

// Items of an order whose batch is no longer valid, listed for the clerk. A split appends the
// remainder row behind the others: the walk goes on until the rows it added are checked too.
bool ShortItemsStop(TDM& dm, TDM2& dm2, const CloseOrderEvents& events) {
    if (TextOf(dm2.PEDIDOS, "TIPOPEDIDO").toUpper() != QLatin1String("PEDIDO"))
        return false;
    Notify(events.ShortItemsCleared);
    QStringList lines;
    TClientDataSet& items = dm2.ITENS;
    if (items.Active()) {
        for (int row = 1; row <= items.RecordCount(); ++row) {
            items.SetRecNo(row);
            if (FindItemStockMovement(dm, dm2) || ItemBatchValid(dm, dm2))
                continue;
            lines << QStringLiteral(" ") +
                         TextOf(items, "DESCRICAO").leftJustified(kDescriptionColumn, u' ') +
                         QStringLiteral("   ") + TextOf(items, "LABORATORIO");
        }
    }
    if (lines.isEmpty())
        return false;
    lines.prepend(QString(79, u'-') + QStringLiteral("    ") + QString(38, u'-'));
    lines.prepend(
        QStringLiteral(" PRODUTO                                                      "
                       "             LOJA"));
    lines.prepend(QStringLiteral(" "));
    Notify(events.ShortItemsFound, lines);
    return true;
}

void SetOrderFlags(TClientDataSet& order, const QString& flags) {
    if (order.State() == TDataSetState::dsBrowse)
        order.Edit();
    order.FieldByName(QStringLiteral("VETF")).SetAsString(flags);
    order.Post();
}

bool Stop(const QString& message) {
    ShowMessage(message);
    return false;
}

// The central database cannot be reached: the close is refused with the path it was looking for.
bool CentralUnreachableStop(const TDM& dm) {
    return Stop(QStringLiteral("Não foi possível acessar o Banco de Dados\r\"") +
                DatabaseShownName(dm.SQLConnection1) +
                QStringLiteral("\" neste momento.\rTente fechar este pedido novamente mais "
                               "tarde."));
}

bool CentralReachable(TDM& dm) {
    try {
        QueryValue(dm.SQLQuery1, QStringLiteral("select 1 from RDB$DATABASE"));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// The checks of the close, each stopping it with its message, and the items' amounts computed
// again; true when the order may go to the central database.
bool ReadyToClose(TDM& dm, TDM2& dm2, const CloseOrderEvents& events) {
    const SiteSettings& settings = Settings();
    TClientDataSet& order = dm2.PEDIDOS;
    if (RecentOrderOfPatientStops(dm, order, settings.PatientRevisitDays))
        return false;
    // The batch check is the first to need the central database: when it cannot be reached,
    // the clerk is told so, as the look-up of the central copy below would tell him.
    try {
        if (ShortItemsStop(dm, dm2, events))
            return false;
    } catch (const EDatabaseError&) {
        if (CentralReachable(dm))
            throw;
        return CentralUnreachableStop(dm);
    }
    const QString station = TextOf(order, "ESTACAO");
    const QString number = TextOf(order, "NPEDIDO");
    if (station.isEmpty())
        return Stop(
            QStringLiteral("Primeiro crie um novo pedido, depois volte aqui e tente "
                           "novamente."));
    if (TextOf(order, "SITENTREGA").startsWith(u'M'))
        return Stop(
            QStringLiteral("Este é um pedido de fórmulas manipuladas e não pode ser "
                           "fechado aqui no módulos de venda de produtos prontos."));

    const QString type = TextOf(order, "TIPOPEDIDO");
    const QString fiscal = settings.FiscalPrinterChoice;
    const bool usesFiscalPrinter = fiscal != QLatin1String("Nao utiliza ECF");
    const bool davActive = settings.DavEcfActive == YesNo::Sim;
    if (type != QStringLiteral("Orçam") && type != QLatin1String("Cancel")) {
        const QVariant preSale = ValueOf(order, "NPED");
        const bool hasItems = dm2.ITENS.Active() && !dm2.ITENS.IsEmpty();
        if (usesFiscalPrinter && davActive && IsNullValue(preSale) &&
            (fiscal == QLatin1String("Utiliza ECF ATS") ||
             fiscal == QLatin1String("Utiliza ECF AM")) &&
            hasItems)
            return Stop(QStringLiteral("Favor Emitir a PREVENDA antes de fechar o pedido."));
        Notify(events.StockQueryAllowed, !(usesFiscalPrinter && preSale.toInt() > 0 && davActive));
    }

    if (!OrderShownAsStored(dm2, station, number))
        return false;

    const QString shown = station + QStringLiteral(".") + number;
    TParams key;
    key.SetValue(QStringLiteral("ESTACAO"), station);
    key.SetValue(QStringLiteral("NPEDIDO"), number);
    QVariant existing;
    try {
        existing = QueryValue(dm.SQLQuery1,
                              QStringLiteral("select ESTACAO from PEDIDOS where ESTACAO = "
                                             ":ESTACAO and NPEDIDO = :NPEDIDO"),
                              key);
    } catch (const Exception&) {
        return CentralUnreachableStop(dm);
    }
    IgnoringErrors([&dm] { dm.PEDIDOS.Close(); });
    // Declining the replacement leaves both copies as they are.
    if (!IsNullValue(existing) && !Ask(QStringLiteral("ATENÇÃO: Já existe o pedido ") + shown +
                                       QStringLiteral(" no banco de dados. Deseja substituí-lo?")))
        return false;

    dm.EstLote.Close();
    Notify(events.StockReviewEnded);
    EndSupervisorUnlock();
    // The totals go to the central copy as the items now stand: a quantity changed, or a row
    // split over two batches, since they were last computed.
    RecalcEveryItem();
    // The order's own pending changes go with it; the closed flag goes into the central copy,
    // and into the work area only once that copy is committed, so that a close that fails or
    // is cut short leaves the order open. An order refused as unprinted keeps the flag, as the
    // close posts it before that check: it no longer counts as an order never closed.
    try {
        order.CheckBrowseMode();
    } catch (const Exception&) {
        return false;
    }
    if (settings.MandatoryRequisitionPrint && TextOf(order, "VETF").left(1) == QLatin1String("1") &&
        (type == QLatin1String("Pedido") || type == QLatin1String("Repos"))) {
        IgnoringErrors([&order] { SetOrderFlags(order, WithClosedFlag(TextOf(order, "VETF"))); });
        return Stop(QStringLiteral("ATENÇÃO: O pedido ") + shown +
                    QStringLiteral(" NÃO FOI IMPRESSO AINDA (6)."));
    }

    IgnoringErrors([&events] { Notify(events.OpenOrderAvailable); });
    return !number.isEmpty();
}

}  // namespace

bool CloseCurrentOrder(TDM& dm, TDM2& dm2, const CloseOrderEvents& events) {
    {
        // The checks read, and the batches and amounts they settle are posted, in one
        // transaction per database: each in its own wrote the database's header page to disk.
        // A commit that fails leaves the order as it was stored, and the close stops.
        TSharedTransaction checks({&dm2.SQLConnection1, &dm.SQLConnection1});
        if (!ReadyToClose(dm, dm2, events))
            return false;
        try {
            checks.Commit();
        } catch (const Exception& error) {
            ShowMessage(error.Message());
            ShowStoredOrder(dm2);
            return false;
        }
    }
    TClientDataSet& order = dm2.PEDIDOS;
    const QString shown = TextOf(order, "ESTACAO") + QStringLiteral(".") + TextOf(order, "NPEDIDO");
    Notify(events.ClosingStarted,
           QStringLiteral("Fechando o pedido ") + shown + QStringLiteral(". Aguarde..."));
    const bool closed = CloseOrderIntoCentral(
        dm, dm2, [&events](const QString& step) { Notify(events.ClosingStep, step); });
    Notify(events.ClosingEnded, closed);
    return closed;
}

}  // namespace velkoran
