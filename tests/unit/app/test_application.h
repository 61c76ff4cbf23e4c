#pragma once

#include "app/velkoran_application.h"

namespace velkoran {

// The one application object of the test program, created on first use.
VelkoranApplication& testApplication();

}  // namespace velkoran
