#include "framework/params.h"

namespace velkoran {

void TParams::SetValue(const QString& name, const QVariant& value) {
    for (auto& item : items_) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            item.second = value;
            return;
        }
    }
    items_.emplace_back(name, value);
}

QVariant TParams::Value(const QString& name) const {
    for (const auto& item : items_) {
        if (item.first.compare(name, Qt::CaseInsensitive) == 0) {
            return item.second;
        }
    }
    return {};
}

void TParams::BindTo(QSqlQuery& query) const {
    for (const auto& [name, value] : items_) {
        query.bindValue(u':' + name, value);
    }
}

}  // namespace velkoran
