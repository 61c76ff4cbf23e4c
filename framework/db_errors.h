#pragma once

#include <QString>
#include <stdexcept>

namespace velkoran {

// Error of the dataset framework and of the database underneath, carrying the text the user
// sees. The class name is reported by the error handlers ("Classe: ...").
class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message);
    QString Message() const { return message_; }
    virtual QString ClassName() const { return QStringLiteral("EDatabaseError"); }

private:
    QString message_;
};

// A change the provider could not apply, handed to OnReconcileError.
class EReconcileError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
    QString ClassName() const override { return QStringLiteral("EReconcileError"); }
};

// Silent abort of an operation (a post error answered with daAbort).
class EAbort : public EDatabaseError {
public:
    EAbort();
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

}  // namespace velkoran
