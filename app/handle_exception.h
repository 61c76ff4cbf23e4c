#pragma once

#include <QString>
#include <exception>

namespace velkoran {

// The one place where an exception that nobody caught in an event handler is reported. EAbort
// is silent; any other exception is shown with its message in a stop box captioned with the
// application title. It never throws.
void HandleException(std::exception_ptr exception);

// The text the report shows: the exception's message, with a final period added when the
// message ends in a character that sorts after it, as the framework does.
QString exceptionDisplayMessage(std::exception_ptr exception);

}  // namespace velkoran
