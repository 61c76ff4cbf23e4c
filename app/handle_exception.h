#pragma once

#include <QString>
#include <exception>

namespace velkoran {

// Reports an exception that nobody caught in an event handler, called from the event loop's
// handler. The exception library reports it first; when the library leaves it to the program,
// EAbort is silent and any other exception is shown with its message in a stop box captioned
// with the application title. It never throws.
void HandleException(std::exception_ptr exception);

// Reports an exception a step of the program's start, activation or close caught, called from
// that step's handler. The exception library reports it first; the clerk is then always told
// in the stop box, since the step failed whatever the library showed (EAbort stays silent).
// It never throws.
void HandleStepException(std::exception_ptr exception);

// The text the report shows: the exception's message, with a final period added when the
// message ends in a character that sorts after it, as the framework does.
QString exceptionDisplayMessage(std::exception_ptr exception);

}  // namespace velkoran
