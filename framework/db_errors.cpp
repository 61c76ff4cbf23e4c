/*
 * Builds the framework's errors, keeping each message both as a QString and as the standard what()
 * text; EAbort always carries one fixed text.
 */
#include "framework/db_errors.h"

namespace velkoran {

EDatabaseError::EDatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

EAbort::EAbort() : EDatabaseError(QStringLiteral("Operation aborted")) {}

}  // namespace velkoran
