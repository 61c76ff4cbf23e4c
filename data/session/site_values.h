#pragma once

#include <QString>
#include <cstdint>

namespace velkoran {

// What the main window's start-up reads of the installation for the rules and the printouts.
extern std::int32_t SupervisorKeyNumber;  // from "adic.txt"; unlocks a closed order

// The company record, checked at every activation of the main window; 60 characters each.
extern QString CompanyName;
extern QString CompanyCNPJ;

}  // namespace velkoran
