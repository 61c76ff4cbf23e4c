/*
 * Keeps a set of buttons in step with a data source's dataset. The binder subscribes to the
 * source, and each data event, binding or click recomputes every bound button's enabled state from
 * Enabled. A click runs its dataset operation only when Enabled allows it, then refreshes the
 * buttons. The subscription is taken in the constructor and dropped in the destructor, so the
 * source must outlive the binder.
 */
#include "framework/db_navigator.h"

#include <QAbstractButton>

namespace velkoran {

TDBNavigatorBinder::TDBNavigatorBinder(TDataSource& source, QObject* parent)
    : QObject(parent), source_(source) {
    // Any event refreshes every button; the kind of event is not looked at.
    observer_ = source_.Subscribe([this](TDataEvent) { UpdateButtons(); });
}

TDBNavigatorBinder::~TDBNavigatorBinder() {
    source_.Unsubscribe(observer_);
}

void TDBNavigatorBinder::Bind(TNavigateBtn button, QAbstractButton* widget) {
    // Binding a button again keeps only the last widget in the map.
    buttons_[button] = widget;
    connect(widget, &QAbstractButton::clicked, this, [this, button] { Click(button); });
    // The new widget gets its state at once, without waiting for a data event.
    UpdateButtons();
}

bool TDBNavigatorBinder::Enabled(TNavigateBtn button) const {
    const TClientDataSet* dataSet = source_.DataSet();
    // With no dataset, or a closed one, every button is disabled.
    if (dataSet == nullptr || !dataSet->Active()) {
        return false;
    }
    // Any state other than dsBrowse counts as editing.
    const bool editing = dataSet->State() != TDataSetState::dsBrowse;
    switch (button) {
        case TNavigateBtn::nbFirst:
        case TNavigateBtn::nbPrior:
            return !dataSet->Bof();
        case TNavigateBtn::nbNext:
        case TNavigateBtn::nbLast:
            return !dataSet->Eof();
        case TNavigateBtn::nbInsert:
        case TNavigateBtn::nbRefresh:
            return true;
        case TNavigateBtn::nbDelete:
            return !dataSet->IsEmpty();
        case TNavigateBtn::nbEdit:
            return !editing;
        case TNavigateBtn::nbPost:
        case TNavigateBtn::nbCancel:
            return editing;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

void TDBNavigatorBinder::Click(TNavigateBtn button) {
    TClientDataSet* dataSet = source_.DataSet();
    // This also keeps a null dataset from being used, because Enabled is false then; it covers
    // direct calls as well as button clicks.
    if (!Enabled(button)) {
        return;
    }
    switch (button) {
        case TNavigateBtn::nbFirst:
            dataSet->First();
            break;
        case TNavigateBtn::nbPrior:
            dataSet->Prior();
            break;
        case TNavigateBtn::nbNext:
            dataSet->Next();
            break;
        case TNavigateBtn::nbLast:
            dataSet->Last();
            break;
        case TNavigateBtn::nbInsert:
            dataSet->Insert();
            break;
        case TNavigateBtn::nbDelete:
            dataSet->Delete();
            break;
        case TNavigateBtn::nbEdit:
            dataSet->Edit();
            break;
        case TNavigateBtn::nbPost:
            dataSet->Post();
            break;
        case TNavigateBtn::nbCancel:
            dataSet->Cancel();
            break;
        case TNavigateBtn::nbRefresh:
            dataSet->Refresh();
            break;
    }
    // Refreshed here as well as on the source's events, so the buttons follow the state the
    // operation left.
    UpdateButtons();
}

void TDBNavigatorBinder::UpdateButtons() {
    for (const auto& [button, widget] : buttons_) {
        widget->setEnabled(Enabled(button));
    }
}

}  // namespace velkoran
