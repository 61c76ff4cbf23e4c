/*
 * Searches earlier orders in DM.PEDIDOS of the central database and restores a found one into the
 * work area. BitBtn7Click probes the database with a one-row select before the panel opens. Each
 * search builds its query from Columns, the typed text and a start date DaysText days back. Run
 * then opens PEDIDOS and moves focus to the result grid, or back to the edit when nothing was
 * found. Enter on a grid and "OK - Fechar" restore the current row, while "Abandonar" drops the
 * result and makes the order screen usable again.
 */
#include "ui/search/order_search.h"

#include "data/modules/connection_setup.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/restore_order.h"
#include "data/rules/shown_statement.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "framework/shared_transaction.h"
#include "platform/clock.h"
#include "platform/prompts.h"
#include "ui/order_controls.h"

namespace velkoran {

namespace {

const QString kNotFound = QStringLiteral("Pedido não encontrado");
const QString kNoAccess = QStringLiteral("Não foi possível acessar a tabela de pedidos");

// Only a database error gives its own class name; any other exception is reported as plain
// "Exception".
QString ClassOf(const Exception& error) {
    if (const auto* database = dynamic_cast<const EDatabaseError*>(&error))
        return database->ClassName();
    return QStringLiteral("Exception");
}

// The order found goes back into the work area, and the order screen takes it up.
void RestoreCurrentOrder(TDM& dm, TDM2& dm2) {
    RestoreOrder(dm, dm2);
    // The controls are enabled after RestoreOrder has run, so ShowOrderState reflects the order
    // just brought back.
    const OrderControls& controls = TheOrderControls();
    controls.EnableOrderButtons();
    controls.EnableOrderFields();
    controls.ShowOrderState();
}

}  // namespace

QString CentralDatabasePath(const TDM& dm) {
    return DatabaseShownName(dm.SQLConnection1);
}

bool OrderSearch::BitBtn7Click() {
    // FIRST 1 limits the probe to one row. It only tests that PEDIDOS opens with these columns,
    // and the row is closed right after.
    const QString statement =
        QStringLiteral("select FIRST 1 ") + Columns + QStringLiteral(" from PEDIDOS");
    // The reads of the panel's opening share a transaction of the central database.
    const TSharedTransaction reads({&dm_.SQLConnection1});
    try {
        ReopenDetail(dm_.PEDIDOS, statement, {});
    } catch (const Exception&) {
        // Two messages follow each other: the failing statement, then the database's path and
        // where to point to another server. The panel stays closed.
        ShowMessage(QStringLiteral("ERRO. Não consegui abrir o Banco de Dados: ") + statement);
        ShowMessage(QStringLiteral("O Banco de Dados \"") + CentralDatabasePath(dm_) +
                    QStringLiteral("\"\rnão está acessível no monento. Configure o VELKORAN "
                                   "para \racessar outro servidor ou a base de dados local em"
                                   "\rConfigurações / Configurações Iniciais / Servidores"));
        return false;
    }
    dm_.PEDIDOS.Close();
    ShowOrderSearchPanel();
    return true;
}

// All five datasets of the current order are closed while searching. The order buttons and fields
// stay disabled until a restore or BitBtn39Click enables them again.
void OrderSearch::ShowOrderSearchPanel() {
    for (TClientDataSet* dataSet :
         {&dm_.PEDIDOS, &dm_.ITENS, &dm_.PEDIFORM, &dm_.COMPEDID, &dm_.ENTREGAR})
        dataSet->Close();
    view_.DisableOrderButtons();
    view_.DisableOrderFields();
    view_.ShowSearchPanel();
}

bool OrderSearch::Run(const OrderQuery& query, SearchEdit edit, bool patients,
                      const QString& failure) {
    // The search's reads, the orders and the items of the first one found, share a
    // transaction of the central database.
    const TSharedTransaction reads({&dm_.SQLConnection1});
    // The previous result is closed before the wait panel shows and the new query runs.
    dm_.PEDIDOS.Close();
    view_.ShowWait();
    bool found = false;
    try {
        ReopenDetail(dm_.PEDIDOS, query.Sql, query.Params);
        found = !dm_.PEDIDOS.IsEmpty();
        if (found) {
            view_.FocusResultGrid(patients);
        } else {
            // The wait panel is hidden before each message so it is gone while the message shows;
            // the final HideWait covers the found case.
            view_.HideWait();
            ShowMessage(kNotFound);
            view_.FocusEdit(edit);
        }
    } catch (const Exception& error) {
        view_.HideWait();
        // An empty failure text gives the generic message with the exception's class and message.
        // Of the callers, only the client-name search passes it empty.
        ShowMessage(
            !failure.isEmpty()
                ? failure
                : QStringLiteral("Não foi possível acessar a tabela de pedidos.\rClasse: ") +
                      ClassOf(error) + QStringLiteral("\rErro:") + error.Message());
    }
    view_.HideWait();
    return found;
}

void OrderSearch::SearchClientName(const QString& typed) {
    QString text = typed;
    // An empty client name does not search; focus moves on to the patient edit.
    if (text.isEmpty()) {
        view_.FocusEdit(SearchEdit::PatientName);
        return;
    }
    // The name is normalised only when the site setting asks for it and a normaliser is set. The
    // edit then shows the normalised text.
    if (Settings().FormatClientName && FormatPersonName) {
        text = FormatPersonName(text);
        view_.SetEditText(SearchEdit::ClientName, text);
    }
    // With 365 in the days field, the search reaches orders from 365 days before today.
    const QDate since = Today().addDays(-SearchDays(DaysText));
    Run(ClientNameQuery(Columns, text, since), SearchEdit::ClientName, false, {});
}

void OrderSearch::SearchPatient(const QString& typed) {
    // The telephone search this led to is not on the panel; the clerk goes on to the client.
    if (typed.isEmpty()) {
        view_.FocusEdit(SearchEdit::ClientName);
        return;
    }
    // Unlike the client search, the patient name is normalised whenever a normaliser is set,
    // whatever the site setting. It is always written back to the edit.
    const QString text = FormatPersonName ? FormatPersonName(typed) : typed;
    view_.SetEditText(SearchEdit::PatientName, text);
    const QDate since = Today().addDays(-SearchDays(DaysText));
    Run(PatientQuery(Columns, text, since), SearchEdit::PatientName, true, kNoAccess);
}

void OrderSearch::SearchOrderNumber(const QString& typed) {
    // The number is upper-cased and written back before OrderNumberQuery decides whether it forms
    // a query.
    const QString text = typed.toUpper();
    view_.SetEditText(SearchEdit::OrderNumber, text);
    const QDate since = Today().addDays(-SearchDays(DaysText));
    const std::optional<OrderQuery> query = OrderNumberQuery(Columns, text, since);
    if (!query) {
        // The agreement search an empty field led to is not on the panel: the clerk goes on
        // to the patient. A number alone is no search: the clerk is shown the station it
        // lacks. A number that is none finds nothing.
        if (text.isEmpty()) {
            view_.FocusEdit(SearchEdit::PatientName);
        } else if (text.size() < 2) {
            // For a typed "7" with station "03" the example reads "037 para o pedido 03.7.", and
            // focus stays on the number edit.
            ShowMessage(QStringLiteral("Digite a estação (2 dígitos) seguida do número do "
                                       "pedido. Exemplo: ") +
                        CurrentStation + text + QStringLiteral(" para o pedido ") + CurrentStation +
                        QLatin1Char('.') + text + QLatin1Char('.'));
            view_.FocusEdit(SearchEdit::OrderNumber);
        } else {
            ShowMessage(kNotFound);
            view_.FocusEdit(SearchEdit::OrderNumber);
        }
        return;
    }
    // The failure text shows the statement with its parameters, so a failing number search reports
    // the exact command.
    Run(*query, SearchEdit::OrderNumber, false,
        QStringLiteral("Erro no comando\r") + ShownStatement(query->Sql, query->Params));
}

void OrderSearch::GradePesqPedido3DblClick() {
    // This needs an open, non-empty result and a name on the current row. The new result replaces
    // the current one, and a miss sends focus to the client-name edit.
    if (!dm_.PEDIDOS.Active() || dm_.PEDIDOS.IsEmpty())
        return;
    const QString name = dm_.PEDIDOS.FieldByName(QStringLiteral("NOME")).AsString();
    const QString phone = dm_.PEDIDOS.FieldByName(QStringLiteral("FONE")).AsString();
    if (name.isEmpty())
        return;
    Run(SameClientQuery(Columns, name, phone), SearchEdit::ClientName, false, kNoAccess);
}

void OrderSearch::ResultGridEnter(SearchEdit searchOfGrid) {
    // searchOfGrid is chosen by the panel from the grid and GradeTag, so an empty grid returns to
    // the search that filled it.
    if (dm_.PEDIDOS.Active() && !dm_.PEDIDOS.IsEmpty()) {
        RestoreCurrentOrder(dm_, dm2_);
        view_.HideSearchPanel();
    } else {
        view_.FocusEdit(searchOfGrid);
    }
}

void OrderSearch::BotSairPesqPedido3Click() {
    if (dm_.PEDIDOS.Active() && !dm_.PEDIDOS.IsEmpty()) {
        RestoreCurrentOrder(dm_, dm2_);
        view_.HideSearchPanel();
    } else {
        // With nothing to restore, the message tells a search that found nothing (PEDIDOS open but
        // empty) from no search at all (closed). COMPONEN is closed in both cases.
        ShowMessage(dm_.PEDIDOS.Active() ? QStringLiteral("Nenhum pedido selecionado")
                                         : QStringLiteral("Nenhum pedido pesquisado"));
        view_.FocusAbandonButton();
    }
    dm_.COMPONEN.Close();
}

void OrderSearch::BitBtn39Click() {
    // The panel is left without restoring: the result is dropped and the order screen enabled
    // again. No order is loaded, since ShowOrderSearchPanel closed them.
    dm_.PEDIDOS.Close();
    view_.HideSearchPanel();
    view_.EnableOrderButtons();
    view_.EnableOrderFields();
    dm_.COMPONEN.Close();
}

void OrderSearch::CloseFound() {
    dm_.PEDIDOS.Close();
}

void OrderSearch::ReturnToLastSearchField() {
    // The edit matching the word stored by the last SearchEditExit gets focus; the days field uses
    // this to send the clerk back.
    view_.FocusEdit(EditOfLastSearchWord(lastSearchWord_));
}

}  // namespace velkoran
