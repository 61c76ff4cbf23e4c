#pragma once

#include <optional>
#include <string>

// What the library needs to know of the program's windows when an exception is caught. The
// library has no GUI toolkit of its own: the program installs an adapter that answers from
// its toolkit, and without one the answers are empty.
namespace zivovaduv {

// A rectangle in screen pixels; Right and Bottom lie just outside it.
struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TScreenRect&) const = default;
};

struct TZivovaDuvFocusSnapshot {
    // The active (foreground) window: its class name and caption.
    std::string FormClass;
    std::string FormText;
    // The control that has the keyboard focus: class name, text and place on the screen.
    std::string ControlClass;
    std::string ControlText;
    std::optional<TScreenRect> ControlRect;
    // The control hides what is typed in it; its text is never reported as typed.
    bool ControlIsPassword = false;
};

class TZivovaDuvGuiAdapter {
  public:
    virtual ~TZivovaDuvGuiAdapter() = default;
    // Runs on the thread that raised the exception, which need not be the GUI thread; the
    // adapter reaches its toolkit safely from there. It must not raise.
    virtual TZivovaDuvFocusSnapshot TakeFocusSnapshot() = 0;
};

// The program's adapter; null removes it. The adapter must outlive its installation.
void SetGuiAdapter(TZivovaDuvGuiAdapter* adapter);

// Asks the adapter for the focus as it stands and keeps it for the report and the
// screenshot; the text of a password control becomes one "*" per character. With no
// adapter, or one that raises, the kept snapshot is empty.
void RecordFocusSnapshot();
// The snapshot kept by the last RecordFocusSnapshot.
TZivovaDuvFocusSnapshot RecordedFocus();

}  // namespace zivovaduv
