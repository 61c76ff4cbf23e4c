/*
 * Keeps the message with a UTF-8 copy whose bytes what() returns.
 */
#include "platform/exceptions.h"

namespace velkoran {

Exception::Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}

}  // namespace velkoran
