#pragma once

#include <string>
#include <vector>

// Xlib stays in its own file: its macros (None, Status) clash with GoogleTest's and Qt's names.
namespace zivovaduv {

bool WaitForDisplay(const std::string& display, int timeoutMs);
// Saves the whole display as a PNG file; the number of pixels that are not black.
int SaveDisplayPicture(const std::string& display, const std::string& file);

// A top-level window of Width x Height at (Left, Top), marked as belonging to Pid; it lives
// as long as the connection Connection opened by OpenTestConnection.
void* OpenTestConnection(const std::string& display);
void CloseTestConnection(void* connection);
unsigned long CreateTestWindow(void* connection, int left, int top, int width, int height, long pid,
                               bool mapped);
// The top-level windows from the bottom up.
std::vector<unsigned long> StackingOrder(void* connection);

}  // namespace zivovaduv
