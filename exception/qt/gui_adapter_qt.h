#pragma once

#include "exception/report/gui/gui_adapter.h"

namespace zivovaduv {

// Tells the library which window and control of a Qt Widgets program were active when an
// exception was raised: installed while it lives. Focus belongs to the GUI thread, so an
// exception of another thread finds none, as a thread without windows finds none on Windows.
class TQtGuiAdapter final : public TZivovaDuvGuiAdapter {
  public:
    TQtGuiAdapter();
    ~TQtGuiAdapter() override;
    TQtGuiAdapter(const TQtGuiAdapter&) = delete;
    TQtGuiAdapter& operator=(const TQtGuiAdapter&) = delete;

    TZivovaDuvFocusSnapshot TakeFocusSnapshot() override;
};

}  // namespace zivovaduv
