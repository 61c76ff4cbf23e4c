#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The windows the screenshot tests look at, made over a connection of the test's own (Xlib
// stays out of the test file: its macros clash with GoogleTest and Qt).
//   form:     this process's window at (50, 40), 300 x 200, grey
//   control:  inside the form at (30, 50), 120 x 25, white
//   stranger: a window of no process at (500, 300), 100 x 100, blue
class TTestWindows {
  public:
    static constexpr std::uint32_t kFormColor = 0x808080;
    static constexpr std::uint32_t kControlColor = 0xFFFFFF;
    static constexpr std::uint32_t kStrangerColor = 0x0000FF;

    struct TCursor {
        int X = 0;
        int Y = 0;
        int XHot = 0;
        int YHot = 0;
        int Width = 0;
        int Height = 0;
        std::vector<std::uint32_t> Pixels;  // premultiplied ARGB
    };

    TTestWindows();
    // False when the display cannot be opened.
    bool Open(const std::string& display);
    ~TTestWindows();

    void MovePointer(int x, int y);
    TCursor Cursor();
    void FocusStranger();
    // The form no longer says which process owns it.
    void DisownForm();

  private:
    struct TState;
    std::unique_ptr<TState> FState;
};
