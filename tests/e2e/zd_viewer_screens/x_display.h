#pragma once

#include <string>

// Xlib stays in its own file: its macros (None, Status) clash with GoogleTest's and Qt's names.
namespace zivovaduv {

bool WaitForDisplay(const std::string& display, int timeoutMs);
// Saves the whole display as a PNG file; the number of pixels that are not black.
int SaveDisplayPicture(const std::string& display, const std::string& file);

}  // namespace zivovaduv
