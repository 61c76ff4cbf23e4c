// The library starts before any static initialiser of the program runs, so that their
// exceptions are reported too, and ends after the program's own finalisation.
#include "exception/processing/library_start.h"

namespace {

__attribute__((constructor(102))) void StartZivovaDuv() {
    zivovaduv::InitializeZivovaDuv();
}

__attribute__((destructor(102))) void EndZivovaDuv() {
    zivovaduv::FinalizeZivovaDuv();
}

}  // namespace
