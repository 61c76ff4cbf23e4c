/*
 * Turns the order screen's typed registration number or name into a MEDICOS row and writes it into
 * DM2.PEDIDOS. When the text does not pick out exactly one prescriber, a chooser dialog opens
 * instead. Each lookup reloads MEDICOS with a fresh query: either the rows sharing the number's
 * first four characters, or the whole table sorted by number or name. It then positions with
 * FindNearest and peeks at the next row to detect duplicates. LeaveCouncilCombo records the
 * clerk's council and state picks or, when both number and name are empty, clears the combos and
 * sends the focus back to the number.
 */
#include "ui/prescriber/prescriber_lookup.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/prescriber_order.h"
#include "data/rules/sql_helpers.h"
#include "framework/columns.h"
#include "ui/order_controls.h"
#include "ui/prescriber/prescriber_screen.h"

#include <QComboBox>
#include <QLineEdit>

namespace velkoran {

namespace {

// MEDICOS with the rows whose number starts like `number`, in number order.
void OpenByNumberPrefix(TDM& dm, const QString& number) {
    // The list is closed before its command text changes; Open then runs the new query.
    dm.MEDICOS.Close();
    dm.SQLDS_Medicos.SetCommandText(QStringLiteral("Select ") +
                                    DesignedColumns("TDM", dm.SQLDS_Medicos) +
                                    QStringLiteral(" from MEDICOS where CRM like :PREFIXO "
                                                   "order by CRM"));
    // Only the first four characters form the prefix: "1234567" becomes "1234%", and "12" becomes
    // "12%".
    dm.SQLDS_Medicos.Params.SetValue(QStringLiteral("PREFIXO"), number.left(4) + QLatin1Char('%'));
    dm.MEDICOS.Open();
}

// MEDICOS with every row, in the order of `column`.
void OpenAll(TDM& dm, const QString& column) {
    dm.MEDICOS.Close();
    dm.SQLDS_Medicos.SetCommandText(QStringLiteral("Select ") +
                                    DesignedColumns("TDM", dm.SQLDS_Medicos) +
                                    QStringLiteral(" from MEDICOS order by ") + column);
    dm.MEDICOS.Open();
}

// The current row is the only one with `value` in `column` of the rows read (sorted by that
// column): the next row, when there is one, holds another value. The cursor stays.
bool OnlyRowWith(TClientDataSet& medicos, const char* column, const QString& value,
                 QString* nextCrm) {
    const TBookmark mark = medicos.GetBookmark();
    medicos.Next();
    // Eof after Next means the current row was the last one read.
    const bool only = medicos.Eof() || Text(medicos, column) != value;
    if (!only && nextCrm != nullptr)
        *nextCrm = Text(medicos, "CRM");
    medicos.GotoBookmark(mark);
    return only;
}

// The register row lacks its council or state: the clerk's picks for this prescriber on this
// order fill what it lacks; nothing else does.
void CompleteRegisterRow(TClientDataSet& medicos, const TClientDataSet& order,
                         Prescriber& prescriber, const CouncilChoices& choices) {
    // Only the parts the row lacks are asked of the clerk's picks.
    const std::optional<QString> council =
        prescriber.council.isEmpty() ? choices.Council(order, prescriber.crm) : std::nullopt;
    const std::optional<QString> state =
        prescriber.state.isEmpty() ? choices.State(order, prescriber.crm) : std::nullopt;
    // With nothing to add, the row is not put into edit at all.
    if ((!council || council->isEmpty()) && (!state || state->isEmpty()))
        return;
    medicos.Edit();
    if (council && !council->isEmpty()) {
        medicos.FieldByName(QStringLiteral("CONSELHOPROFISSIONAL")).SetAsString(*council);
        // The prescriber is updated alongside the row, so WritePrescriber then writes the
        // completed values.
        prescriber.council = *council;
    }
    if (state && !state->isEmpty()) {
        medicos.FieldByName(QStringLiteral("UFCONSELHO")).SetAsString(*state);
        prescriber.state = *state;
    }
    medicos.Post();
}

}  // namespace

void LookupPrescriberByCRM(PrescriberLookup& lookup) {
    TClientDataSet& medicos = lookup.dm.MEDICOS;
    TClientDataSet& order = lookup.dm2.PEDIDOS;
    const QString typed = lookup.screen.CrmText();
    // An empty number sends the focus to the name and clears the prescriber's other order columns.
    if (typed.isEmpty()) {
        FocusIfPossible(lookup.screen.name);
        ClearOrderColumns(order, {QStringLiteral("MEDICO"), QStringLiteral("CONSELHOPROFISSIONAL"),
                                  QStringLiteral("UFCONSELHO")});
        return;
    }
    OpenByNumberPrefix(lookup.dm, typed);
    // FindNearest sets the cursor to the nearest row in number order, which is exact when the
    // number exists.
    medicos.FindNearest({typed});
    bool ambiguous = false;
    if (!medicos.IsEmpty() && Text(medicos, "CRM") == typed) {
        // Only the first 40 characters of the name are kept for the comparison below.
        const QString name = Text(medicos, "NOME").left(40);
        const TBookmark mark = medicos.GetBookmark();
        medicos.Next();
        // One row with this number: it is written into the order and the list closes.
        if (medicos.Eof() || Text(medicos, "CRM") != typed) {
            medicos.GotoBookmark(mark);
            const Prescriber prescriber = CurrentPrescriber(medicos);
            WritePrescriber(order, prescriber, lookup.screen.choices);
            // A row without council or state sends the focus to the council combo so the clerk can
            // pick them.
            if (!prescriber.HasCouncilAndState())
                FocusIfPossible(lookup.screen.council);
            medicos.Close();
            return;
        }
        if (Text(medicos, "NOME") == name) {
            // The same prescriber registered twice (under two specialities): either row will do.
            OpenByNumberPrefix(lookup.dm, typed);
            if (medicos.FindKey({typed}))
                WritePrescriber(order, CurrentPrescriber(medicos), lookup.screen.choices);
            medicos.Close();
            return;
        }
        // Same number but different names: the dialog opens on the prefix list, at the first of
        // those rows.
        ambiguous = true;
        medicos.GotoBookmark(mark);
    }
    if (!ambiguous) {
        // With no exact number, the dialog shows the whole table in number order, positioned near
        // what was typed.
        OpenAll(lookup.dm, QStringLiteral("CRM"));
        medicos.FindNearest({typed});
    }
    lookup.openDialog(PrescriberDialogKind::ByCrm);
}

void LookupPrescriberByName(PrescriberLookup& lookup) {
    TClientDataSet& medicos = lookup.dm.MEDICOS;
    TClientDataSet& order = lookup.dm2.PEDIDOS;
    const QString typed = lookup.screen.NameText();
    // An empty name re-enables the order screen and clears the number, council and state from the
    // order.
    if (typed.isEmpty()) {
        TheOrderControls().EnableOrderButtons();
        TheOrderControls().EnableOrderFields();
        ClearOrderColumns(order, {QStringLiteral("CRM"), QStringLiteral("CONSELHOPROFISSIONAL"),
                                  QStringLiteral("UFCONSELHO")});
        return;
    }
    OpenAll(lookup.dm, QStringLiteral("NOME"));
    medicos.FindNearest({typed});
    bool twoNumbers = false;
    if (!medicos.IsEmpty() && Text(medicos, "NOME") == typed) {
        QString nextCrm;
        // A single row with this name has its missing council or state completed, is written into
        // the order, and the order screen is re-enabled.
        if (OnlyRowWith(medicos, "NOME", typed, &nextCrm)) {
            Prescriber prescriber = CurrentPrescriber(medicos);
            if (!prescriber.HasCouncilAndState())
                CompleteRegisterRow(medicos, order, prescriber, lookup.screen.choices);
            WritePrescriber(order, prescriber, lookup.screen.choices);
            TheOrderControls().EnableOrderButtons();
            TheOrderControls().EnableOrderFields();
            return;
        }
        // Same name under two numbers needs the dialog. Same name and same number, as under two
        // specialities, falls through to the typed number.
        twoNumbers = nextCrm != Text(medicos, "CRM");
    }
    const QString number = lookup.screen.CrmText();
    if (number.isEmpty() || twoNumbers) {
        lookup.openDialog(PrescriberDialogKind::ByName);
        return;
    }
    OpenByNumberPrefix(lookup.dm, number);
    // With a number typed, an exact key in its prefix list decides between the rows.
    if (medicos.FindKey({number})) {
        WritePrescriber(order, CurrentPrescriber(medicos), lookup.screen.choices);
        return;
    }
    // The number is not registered, so the clerk chooses by name.
    lookup.openDialog(PrescriberDialogKind::ByName);
}

void LeaveCouncilCombo(TDM2& dm2, PrescriberScreen& screen, const QComboBox& combo,
                       const QString& valueOnEntry) {
    const QString value = combo.currentText();
    // A pick is recorded when the combo is emptied, or when a number or name is present.
    if (value.isEmpty() || !screen.CrmText().isEmpty() || !screen.NameText().isEmpty()) {
        // Nothing is recorded unless the value changed since the combo was entered and the order
        // is open; which combo this is decides whether the council or the state is recorded.
        if (value != valueOnEntry && OrderOpen(dm2.PEDIDOS)) {
            if (&combo == screen.council) {
                screen.choices.CouncilChosen(dm2.PEDIDOS, value);
            } else {
                screen.choices.StateChosen(dm2.PEDIDOS, value);
            }
        }
        return;
    }
    // A council or state picked while both number and name are empty is discarded, and the clerk
    // is sent back to the number.
    FocusIfPossible(screen.crm);
    for (QComboBox* each : {screen.council, screen.state}) {
        if (each == nullptr)
            continue;
        // Index -1 clears the selection; an editable combo also keeps its typed text, so that text
        // is cleared separately.
        each->setCurrentIndex(-1);
        if (each->isEditable())
            each->clearEditText();
    }
    ClearOrderColumns(dm2.PEDIDOS,
                      {QStringLiteral("CONSELHOPROFISSIONAL"), QStringLiteral("UFCONSELHO")});
}

}  // namespace velkoran
