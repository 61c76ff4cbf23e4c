#pragma once

#include <functional>
#include <map>

#include "framework/client_dataset.h"

namespace velkoran {

// Links screen controls to a client dataset: every observer hears the dataset's data events
// while the source is enabled and the dataset's controls are not disabled.
class TDataSource {
  public:
    using TObserver = std::function<void(TDataEvent)>;

    explicit TDataSource(TClientDataSet* dataSet = nullptr);
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    void SetDataSet(TClientDataSet* dataSet);
    TClientDataSet* DataSet() const { return dataSet_; }
    bool Enabled = true;
    // Controls put the dataset into edit mode when the user types.
    bool AutoEdit = true;

    int Subscribe(TObserver observer);
    void Unsubscribe(int id);
    // Called by the dataset.
    void DataEvent(TDataEvent event);

  private:
    TClientDataSet* dataSet_ = nullptr;
    std::map<int, TObserver> observers_;
    int nextId_ = 1;
};

}  // namespace velkoran
