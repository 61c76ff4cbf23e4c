#include "app/shutdown/form_close.h"

#include "app/handle_exception.h"
#include "app/login/station_mark.h"
#include "app/startup/created_module.h"
#include "app/startup/screen_values.h"
#include "app/startup/startup_files.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/station_use.h"
#include "data/session/login_values.h"
#include "data/settings/site_settings.h"
#include "platform/format_settings.h"
#include "platform/prompts.h"

#include <QFile>
#include <optional>

namespace velkoran {

namespace {

void RestoreSeparators() {
    // Before the first activation nothing was saved and nothing was switched.
    if (SavedDecimalSeparator.isNull()) {
        return;
    }
    FormatSettings& format = processFormatSettings();
    format.decimalSeparator = SavedDecimalSeparator;
    format.thousandSeparator = SavedThousandSeparator;
}

// The current order of the work area when printing is mandatory and it is a "Pedido" or a
// "Repos" that was never closed: its "station.number".
std::optional<QString> UnprintedOrder() {
    if (!Settings().MandatoryRequisitionPrint || DM2 == nullptr) {
        return std::nullopt;
    }
    const TClientDataSet& order = DM2->PEDIDOS;
    const auto text = [&order](const char* field) {
        return order.FieldByName(QLatin1String(field)).AsString();
    };
    const QString type = text("TIPOPEDIDO");
    if (text("VETF").mid(1, 1) == QLatin1String("1") ||
        (type != QLatin1String("Pedido") && type != QLatin1String("Repos"))) {
        return std::nullopt;
    }
    return text("ESTACAO") + QLatin1Char('.') + text("NPEDIDO");
}

// A row being inserted, or one with changes not yet posted. The order screen keeps the current
// order in edit: one without changes is left alone, so its post handlers do not run for nothing.
bool Pending(const TClientDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsInsert ||
           (dataSet.State() == TDataSetState::dsEdit && dataSet.Modified());
}

// The order being taken goes to the work area with the item being typed. Its items are posted
// one by one as they are chosen, the order row only later: left unposted, the order would lose
// its header and leave its items to the next order given its number. An item row still without
// a product is dropped, as the product entry does, and so is a new order left without items.
void SaveOrderBeingTaken() {
    if (DM2 == nullptr) {
        return;
    }
    TClientDataSet& items = DM2->ITENS;
    if (Pending(items)) {
        if (items.FieldByName(QStringLiteral("DESCRICAO")).AsString().isEmpty()) {
            items.Cancel();
        } else {
            items.Post();
        }
    }
    TClientDataSet& order = DM2->PEDIDOS;
    if (!Pending(order)) {
        return;
    }
    // A new order without any item holds only its defaults: it goes, as it always did.
    if (order.State() == TDataSetState::dsInsert && (!items.Active() || items.IsEmpty())) {
        order.Cancel();
        return;
    }
    order.Post();
}

void WriteExitMarkers() {
    try {
        QFile::remove(WorkFolderFile(QStringLiteral("Em_Uso.txt")));
        WriteTextFile(WorkFolderFile(QStringLiteral("Saida.txt")), {QStringLiteral("Fim")});
    } catch (const std::exception&) {
        // The markers only inform the other programs of the suite; closing goes on.
    }
}

// The mark goes with the last run that holds the station; another run that entered it all the
// same keeps it, named on it from now on. This run gives up its hold before it asks, so that of
// two runs closing at once one always clears the mark. Should the engine not tell, the mark is
// cleared, as it always was.
void ReleaseStation() {
    TDM& dm = Created(DM);
    ReleaseStationHold(dm);
    QString holder;
    if (!CurrentStation.isEmpty()) {
        try {
            holder = StationHolder(dm, CurrentStation);
        } catch (const Exception&) {
            holder.clear();
        }
    }
    if (!holder.isEmpty()) {
        HandStationMarkTo(holder);
        return;
    }
    TParams params;
    params.SetValue(QStringLiteral("ESTACAO"), CurrentStation);
    dm.SQLConnection1.Execute(
        QStringLiteral("Update ESTACOES set EMUSO = '' where ESTACAO = :ESTACAO"), params);
}

}  // namespace

void FormClose() {
    try {
        SaveOrderBeingTaken();
    } catch (const std::exception&) {
        // Reported like any other error; the window closes all the same.
        HandleStepException(std::current_exception());
    }
    RestoreSeparators();
    if (const std::optional<QString> order = UnprintedOrder()) {
        ShowMessage(QStringLiteral("ATENÇÃO: O pedido ") + *order +
                    QStringLiteral(" NÃO FOI IMPRESSO AINDA (2)."));
        return;
    }
    WriteExitMarkers();
    try {
        ReleaseStation();
    } catch (const std::exception&) {
        // Reported like any other error; the window closes all the same.
        HandleStepException(std::current_exception());
    }
}

}  // namespace velkoran
