#pragma once

#include <string>

// The "Computer" values of the report. No getter raises; what cannot be read is empty.
namespace zivovaduv {

std::string GetComputerNameText();
std::string GetTotalMemoryText();
// Memory available to programs without swapping.
std::string GetFreeMemoryText();
// Size and space free to the user of the file system holding the program.
std::string GetTotalDiskText();
std::string GetFreeDiskText();
// Time since the system started.
std::string GetSystemUpTimeText();
// The processor's model name; else its vendor and family; else "Unknown processor".
std::string GetProcessorText();
// Screen width x height and depth of the default screen; empty without a display.
std::string GetDisplayModeText();
// Horizontal pixels per inch of the default screen; empty without a display.
std::string GetDisplayDPIText();
// The first graphics card's device, driver and memory as the kernel lists them.
std::string GetVideoCardText();
// The default printer of the print system with its model; empty without a print server.
std::string GetPrinterText();

}  // namespace zivovaduv
