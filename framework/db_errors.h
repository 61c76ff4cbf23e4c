#pragma once

#include <QString>

#include "platform/exceptions.h"

namespace velkoran {

// Error of the dataset framework and of the database underneath, carrying the text the user
// sees. The class name is what the error handlers report ("Classe: ...").
class EDatabaseError : public Exception {
  public:
    using Exception::Exception;
    virtual QString ClassName() const { return QStringLiteral("EDatabaseError"); }
};

// A change the provider could not apply, handed to OnReconcileError.
class EReconcileError : public EDatabaseError {
  public:
    using EDatabaseError::EDatabaseError;
    QString ClassName() const override { return QStringLiteral("EReconcileError"); }
};

}  // namespace velkoran
