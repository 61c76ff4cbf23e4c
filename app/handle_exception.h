#pragma once

#include <QString>
#include <exception>

namespace velkoran {

// The one place where the program reports an exception it caught (in an event handler, or in
// a step of its start, activation or close), called from the handler. The exception library
// reports it first; when the library leaves it to the program, EAbort is silent and any other
// exception is shown with its message in a stop box captioned with the application title. It
// never throws.
void HandleException(std::exception_ptr exception);

// The text the report shows: the exception's message, with a final period added when the
// message ends in a character that sorts after it, as the framework does.
QString exceptionDisplayMessage(std::exception_ptr exception);

}  // namespace velkoran
