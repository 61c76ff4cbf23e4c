/*
 * Builds the program's start state, runs the application and returns its exit code.
 */
#include "app/startup/program_start.h"
#include "app/startup/program_startup.h"

int main(int argc, char** argv) {
    velkoran::ProgramStart start(argc, argv);
    return velkoran::RunProgram(start.Application());
}
