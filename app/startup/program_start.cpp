/*
 * Constructs the start-up objects; members initialise in declaration order, so reporting starts
 * before the application object.
 */
#include "app/startup/program_start.h"

#include "app/startup/exception_reporting.h"

namespace velkoran {

ProgramStart::ReportingStarted::ReportingStarted() {
    StartExceptionReporting();
}

ProgramStart::ProgramStart(int& argc, char** argv)
    : application_(argc, argv), freezeWatch_(&application_), prompts_(messageBoxes_) {}

}  // namespace velkoran
