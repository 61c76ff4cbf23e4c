#pragma once

#include <cstdlib>
#include <string>

#include "tests/support/xvfb_server/xvfb_server.h"

// An Xvfb of the test's own; DISPLAY points at it while it lives, as the screenshot code opens
// the display the environment names.
class TTestDisplay {
  public:
    TTestDisplay() : FServer("800x600x24", {"-dpi", "96"}) {
        if (FServer.Name().empty()) {
            return;
        }
        const char* saved = std::getenv("DISPLAY");
        FHadDisplay = saved != nullptr;
        FSavedDisplay = FHadDisplay ? saved : "";
        setenv("DISPLAY", FServer.Name().c_str(), 1);
    }
    ~TTestDisplay() {
        if (!FServer.Name().empty()) {
            FHadDisplay ? setenv("DISPLAY", FSavedDisplay.c_str(), 1) : unsetenv("DISPLAY");
        }
    }
    TTestDisplay(const TTestDisplay&) = delete;
    TTestDisplay& operator=(const TTestDisplay&) = delete;

    // Empty when the server did not come up.
    const std::string& Display() const { return FServer.Name(); }

  private:
    velkoran::testing::XvfbServer FServer;
    std::string FSavedDisplay;
    bool FHadDisplay = false;
};
