#pragma once

#include "framework/data_source.h"

#include <QObject>
#include <functional>

namespace velkoran {

// A screen's handler of a data source's events, for as long as the owning control lives: the
// data modules outlive the windows.
class DataSourceWatch : public QObject {
  public:
    DataSourceWatch(QObject* owner, TDataSource& source, std::function<void()> handler)
        : QObject(owner), source_(source) {
        id_ = source_.Subscribe([handler = std::move(handler)](TDataEvent) { handler(); });
    }
    ~DataSourceWatch() override { source_.Unsubscribe(id_); }
    DataSourceWatch(const DataSourceWatch&) = delete;
    DataSourceWatch& operator=(const DataSourceWatch&) = delete;

  private:
    TDataSource& source_;
    int id_ = 0;
};

}  // namespace velkoran
