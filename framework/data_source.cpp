#include "framework/data_source.h"

namespace velkoran {

TDataSource::TDataSource(TClientDataSet* dataSet) {
    SetDataSet(dataSet);
}

// Observers are not told: they may be gone already.
TDataSource::~TDataSource() {
    if (dataSet_ != nullptr) {
        dataSet_->RemoveDataSource(this);
    }
}

void TDataSource::SetDataSet(TClientDataSet* dataSet) {
    if (dataSet_ != nullptr) {
        dataSet_->RemoveDataSource(this);
    }
    dataSet_ = dataSet;
    if (dataSet_ != nullptr) {
        dataSet_->AddDataSource(this);
    }
    DataEvent(TDataEvent::deDataSetChange);
}

int TDataSource::Subscribe(TObserver observer) {
    observers_.emplace(nextId_, std::move(observer));
    return nextId_++;
}

void TDataSource::Unsubscribe(int id) {
    observers_.erase(id);
}

void TDataSource::DataEvent(TDataEvent event) {
    if (!Enabled) {
        return;
    }
    // A copy: an observer may unsubscribe while it runs.
    const std::map<int, TObserver> observers = observers_;
    for (const auto& [id, observer] : observers) {
        observer(event);
    }
}

}  // namespace velkoran
