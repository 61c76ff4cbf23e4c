/*
 * Defines the installation globals declared in the header; all start zero or empty.
 */
#include "data/session/site_values.h"

namespace velkoran {

std::int32_t SupervisorKeyNumber = 0;
QString CompanyName;
QString CompanyCNPJ;

}  // namespace velkoran
