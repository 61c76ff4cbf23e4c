#pragma once

#include <string>

namespace zivovaduv {

// The C++ form of a mangled symbol name ("_ZN7fixture8GreetingEv" gives
// "fixture::Greeting()"); any other name unchanged.
std::string DemangleSymbol(const char* name);

}  // namespace zivovaduv
