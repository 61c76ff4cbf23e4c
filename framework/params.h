#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace velkoran {

// Named parameters of a statement (":NPEDIDO" in the text), always bound, never written into
// the statement.
class TParams {
  public:
    // Sets the value of a parameter, adding it when new. Names compare case-insensitively.
    void SetValue(const QString& name, const QVariant& value);
    QVariant Value(const QString& name) const;
    bool IsEmpty() const { return items_.empty(); }
    void Clear() { items_.clear(); }
    // Binds every parameter that the prepared query's text uses.
    void BindTo(QSqlQuery& query) const;
    // The statement with "?" in place of each ":NAME" outside quotes, and the values in that
    // order. Raises EDatabaseError for a name without a value.
    QString ToPositional(const QString& sql, std::vector<QVariant>& values) const;

  private:
    std::vector<std::pair<QString, QVariant>> items_;
};

}  // namespace velkoran
